#ifndef AGENT_WORLDMODEL_H
#define AGENT_WORLDMODEL_H

#include "agent/worldmodel/FieldScale.h"
#include "agent/worldmodel/WorldModelTypes.h"
#include "oxygen/BaseParser.h"
#include "oxygen/Predicate.h"
#include "salt/Matrix.h"
#include "salt/Vector2f.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oxygen
{
class HingeJoint;
}

/** The agent's picture of itself and of the field, rebuilt from each perception
 *  message. Positions and angles are in the field frame (metres, degrees) unless
 *  a name says otherwise. Everything but the world model itself only reads it,
 *  except for ResetBallPos. */
class WorldModel : public zeitgeist::Leaf
{
public:
    /** What the script functions answer for a bad argument or a missing value. */
    static constexpr float kBadValue = -1000.0f;

    WorldModel();

    /** Creates the parser (required) and fills the name tables. */
    void OnLink() override;

    // --- name tables ---
    void SetupJointNameMap();
    void SetupObjectNameMap();
    void SetupPlayModeMap();

    // --- set-up from the field sizes and the robot ---
    /** Reads the field sizes from the script variables, then places the landmarks
     *  and sets the field scale. */
    void SetupFieldInfo();
    void SetupLandmarkPositions();
    /** Gives every body part the rotation about z by angle (degrees). */
    void SetupRobotPartMatrices(float angle);
    /** Reads every joint's anchor offsets from the robot in the in-process scene,
     *  through the training server (required, as is every joint). */
    void SetupJointAnchorMap();
    /** Records the offsets of joint j from the hinge's anchor on its first body. */
    void SetupHingeAnchor(int j, const std::shared_ptr<oxygen::HingeJoint>& joint, const salt::Vector3f& posA,
                          const salt::Vector3f& posB);
    /** Records the offsets of joint j from its anchor (robot in its initial pose,
     *  frame of the joint node) and the positions of the parts A and B of the anchor plan. */
    void SetupAnchorOffsets(int j, const salt::Vector3f& anchor, const salt::Vector3f& posA,
                            const salt::Vector3f& posB);

    /** Takes in one perception message; see the steps in the source. */
    void Update(const std::string& message);

    /** The pose from three landmarks at a right angle on the field: a and b share
     *  their x, a and c their y. The identity when they do not span the field. */
    salt::Matrix LocalizeWithFlagTriple(int a, int b, int c);

    /** Where the torso pose of the latest update came from, in the order in which
     *  the sources are tried. */
    enum class PoseSource
    {
        /** complete triples of landmarks at both ends of the field */
        Triples,
        /** a rigid fit of three or more landmarks not on one line */
        LandmarkFit,
        /** two landmarks, with the tilt carried from the previous pose */
        LandmarkPair,
        /** one landmark, with the rotation carried from the previous pose */
        SingleLandmark,
        /** the previous pose turned by the gyro rates, moved with the foot that stands */
        Legs,
        /** the previous pose turned by the gyro rates, with no foot to move it */
        Gyro
    };
    PoseSource GetPoseSource() const { return mPoseSource; }

    // --- ball ---
    /** Entry i of the ball history (0 newest), (0, 0, -100) when there is none. */
    salt::Vector3f GetBallPos(unsigned i) const;
    salt::Vector2f GetBallStopPos() const;
    /** Restarts the ball history at position and drops the predicted path. */
    void ResetBallPos(const salt::Vector3f& position);

    // --- queries ---
    /** The hinge joint's state; an id never reported is entered with angle 0. */
    JointSense GetHJoint(int j);
    UniversalJointSense GetUJoint(int j);
    /** What vision reports about an object; an id never looked up is entered unseen. */
    const VisionSense& GetVisionSense(int object);
    salt::Matrix GetRobotPartMatrix(int part);
    salt::Vector3f GetRobotPartPos(int part);
    /** Rotation about axis 0 (x), 1 (y) or 2 (z) in degrees; another axis is an
     *  error that gives 0. */
    float GetRobotPartRotation(int part, int axis);
    /** Element (row, column) of a part's pose, -1000 (logged) for a bad argument. */
    float GetRobotPartMatrixElement(int part, int row, int column);
    salt::Vector2f GetMyPos();
    salt::Vector3f GetLFCenterWorld();
    salt::Vector3f GetRFCenterWorld();
    float AdjustAngleBySide(float angle) const;
    salt::Vector3f AdjustPosBySide(const salt::Vector3f& v) const;
    salt::Vector2f AdjustPos2DBySide(const salt::Vector2f& v) const;
    salt::Vector2f GetOppGoalCenter() const;
    /** Whether the gyro's rate in the field's x-y plane is below bound (deg/s). */
    bool IsGyroBelow(float bound) const;

    // --- values read directly ---
    int GetCycleCount() const { return mCycleCount; }
    float GetSimTime() const { return mSimTime; }
    int GetUnum() const { return mUnum; }
    float GetMatchTime() const { return mMatchTime; }
    int GetTeamIndex() const { return mTeamIndex; }
    int GetPlayMode() const { return mPlayMode; }
    float GetFieldLength() const { return mFieldLength; }
    float GetFieldWidth() const { return mFieldWidth; }
    float GetGoalWidth() const { return mGoalWidth; }
    float GetGoalDepth() const { return mGoalDepth; }
    float GetGoalHeight() const { return mGoalHeight; }
    float GetPenaltyLength() const { return mPenaltyLength; }
    float GetPenaltyWidth() const { return mPenaltyWidth; }
    /** Carries the places written for a 12 x 8 field to this one; set with the field sizes. */
    const FieldScale& GetFieldScale() const { return mFieldScale; }
    const salt::Vector3f& GetGyroAngularVel() const { return mGyroAngularVel; }
    const salt::Vector3f& GetBallVel() const { return mBallVel; }
    const salt::Vector3f& GetBreakGoalPoint() const { return mBreakGoalPoint; }
    float GetBreakGoalTime() const { return mBreakGoalTime; }
    const std::vector<salt::Vector3f>& GetBallPath() const { return mBallPath; }
    const std::vector<salt::Vector3f>& GetTeammatePositions() const { return mTeammatePositions; }
    const std::vector<salt::Vector3f>& GetOpponentPositions() const { return mOpponentPositions; }
    const std::string& GetOppTeamName() const { return mOppTeamName; }
    /** Foot contact points in the foot's frame and the forces on the feet. */
    const salt::Vector3f& GetLFCenter() const { return mLFCenter; }
    const salt::Vector3f& GetRFCenter() const { return mRFCenter; }
    const salt::Vector3f& GetLFForce() const { return mLFForce; }
    const salt::Vector3f& GetRFForce() const { return mRFForce; }
    float GetHearTime() const { return mHearTime; }
    const std::string& GetHearSender() const { return mHearSender; }
    const std::string& GetHearMessage() const { return mHearMessage; }

private:
    static constexpr double kDegToRad = 0.017453292519943295;
    /** Simulated time between two perception messages, in seconds. */
    static constexpr double kCycleStep = 0.02;

    // steps of the update
    void ParsePerception(const std::string& message);
    void ResetFootForces();
    void MarkObjectsUnseen();
    void UpdateVisionObjects();
    void UpdateRobotPartMatrices();
    void UpdateBall();
    /** Moves the ball that this cycle does not see, its history and path, with the
     *  robot's believed pose where the landmarks moved it beyond the robot's own motion. */
    void CarryUnseenBall();
    /** Whether the torso pose is that of a robot on its feet, upright and at a standing
     *  height, whose legs measure how it moves. */
    static bool IsOnFeet(const salt::Matrix& torso);
    /** Whether the landmarks' place for the robot lies within their noise of the place
     *  its own motion gives (the plane, m): farther, it was moved by other means. */
    static bool IsLandmarkNoise(const salt::Vector2f& ownMotion, const salt::Vector2f& landmarks);
    void UpdatePlayers();
    void RotateGyroIntoField();
    void CheckTimeStep();

    // predicate parsers
    void ParseTime(const oxygen::Predicate& predicate);
    void ParseGameState(const oxygen::Predicate& predicate);
    void ParseGyro(const oxygen::Predicate& predicate);
    void ParseForceResistance(const oxygen::Predicate& predicate);
    /** The joint id named by the predicate's "n"; an unknown name is logged. */
    bool FindJoint(const zeitgeist::ParameterList& params, int& joint);
    void ParseHingeJoint(const oxygen::Predicate& predicate);
    void ParseUniversalJoint(const oxygen::Predicate& predicate);
    void ParseSee(const oxygen::Predicate& predicate);
    void ParseHear(const oxygen::Predicate& predicate);
    /** Reads distance, theta and phi at pol into the named object's vision entry. */
    void ParseSeenObject(const std::string& name, oxygen::Predicate::Iterator pol);
    void ParseGameStateSide(const oxygen::Predicate& predicate);
    void ParsePlayMode(const oxygen::Predicate& predicate);

    salt::Vector3f SeenPlayerPosition(const std::string& name);

    /** Replaces pose, the torso's pose of the previous cycle, by this cycle's: from
     *  the landmarks seen when they tell it, else turned by the gyro. Always true. */
    bool Localize(salt::Matrix& pose);
    /** The mean position of the complete triples, the rotation of the last one. */
    bool EstimateFromTriples(salt::Matrix& estimate);
    bool IsFlagTripleUsable(int a, int b, int c);
    bool SpansField(int a, int b, int c);
    /** The landmarks seen in this cycle at a finite local position, in id order. */
    std::vector<int> SeenLandmarks();
    /** Where the server shows a landmark: the goal posts at the top of the goal. */
    salt::Vector3f LandmarkAsSeen(int id);
    /** The pose that best fits the seen landmarks, its tilt held near turned's; the
     *  landmarks alone when that tilt puts the camera where no robot holds it. */
    bool FitSeenLandmarks(const std::vector<int>& seen, const salt::Matrix& turned, salt::Matrix& estimate);
    /** Position and heading from landmarks a and b, the tilt from turned. */
    bool EstimateFromPair(int a, int b, const salt::Matrix& turned, salt::Matrix& estimate);
    /** The position from landmark a alone, the rotation from turned. */
    bool EstimateFromOne(int a, const salt::Matrix& turned, salt::Matrix& estimate);
    /** Moves pose, placed by landmarks other than complete triples, only part of the
     *  way from where the robot's own motion puts it, where that is their noise. */
    void SteadyByOwnMotion(salt::Matrix& pose) const;
    /** pose turned by this cycle's gyro rates; pose itself without new rates. */
    salt::Matrix TurnedByGyro(const salt::Matrix& pose) const;
    /** Finite and not far outside the field. */
    bool IsNearField(const salt::Vector3f& p) const;
    bool IsPlausiblePose(const salt::Matrix& pose) const;
    /** The camera's pose in the torso's frame: the head centre, turned by the neck joints. */
    salt::Matrix CameraInTorso();
    /** The camera's pose in the field frame, from which vision sees the objects. */
    salt::Matrix CameraPose();
    /** Raises or lowers the torso and the limbs to the height the legs give them
     *  (lastHeight: the torso's in the previous cycle). */
    void PlaceOnTheLegs(float lastHeight);
    /** The torso's height with the centre of pressure of the foot that stands on its
     *  sole, the one pressed harder if both do, on the ground; false when none stands. */
    bool HeightOnStandingFoot(float& height);
    /** The foot's pose in the torso's frame, placed from the leg's joint angles about
     *  the robot's own hinge axes. */
    salt::Matrix FootInTorso(bool left);
    /** Whether each foot stands on its sole in this cycle: false for both while the
     *  legs' geometry is unknown. */
    void FeetStanding(bool& left, bool& right) const;
    /** Moves pose (this cycle's rotation, last cycle's position) in the plane so that
     *  a foot that stood in the last cycle and stands in this one stays where it
     *  stood, or, between steps, by the last such move a few cycles ago; false when
     *  there was none so lately. */
    bool FollowStandingFoot(salt::Matrix& pose);
    /** Notes where each foot is in the field at the end of the cycle, for the next. */
    void RememberFeet();
    /** Places child from parent's pose turned by the joint's rotation, with the offsets of the anchor record. */
    void UpdateLimbPose(int parent, int child, const salt::Matrix& rotation, int record);

    void PredictBallPath();
    /** Whether the ball has moved across the field a roll's worth since the oldest
     *  sighting kept (about 0.25 s): the step between the two newest alone lies within
     *  the scatter of a ball at rest, seen through the pose estimate. A real roll gets
     *  its path a sighting or two later, a fast shot at once. */
    bool HasRolledSinceOldestSighting() const;
    /** Drops the velocity, the predicted path and the goal entry of a ball not seen for
     *  a while: its stop point is then where it was last seen. */
    void LapseUnseenBallMotion();
    void CalcBreakGoalPoint();
    bool IsInOwnGoalArea(const salt::Vector3f& p) const;

    std::shared_ptr<oxygen::BaseParser> mParser;
    std::map<int, JointSense> mHingeJointMap;
    std::map<int, UniversalJointSense> mUniversalJointMap;
    std::map<std::string, int> mJointNameMap;
    std::map<int, VisionSense> mVisionMap;
    std::map<std::string, int> mObjectNameMap;
    std::map<int, salt::Matrix> mRobotPartMatrixMap;
    std::map<std::string, int> mPlayModeMap;
    std::map<int, JointAnchor> mJointAnchorMap;
    /** Whether the anchors were read from the robot, so that the records tell its geometry. */
    bool mJointAnchorsRead = false;
    /** Where each foot (left, right) was in the field at the end of the last cycle,
     *  and whether it stood on its sole there. */
    salt::Vector3f mFootPositions[2];
    bool mFootStood[2] = {false, false};
    /** How far a planted foot moved the torso in the plane in the last cycle that one
     *  did (m): the pace between steps, when no foot is on the ground. */
    salt::Vector3f mStepShift;
    /** Cycles since that move; none has been made yet: as good as never. */
    int mCyclesSinceStep = std::numeric_limits<int>::max();
    /** Cycles since a foot last stood on its sole; none has yet: as good as never. */
    int mCyclesOffFeet = std::numeric_limits<int>::max();
    int mCycleCount = -1;
    float mSimTime = 0.0f;
    float mLastSimTime = 0.0f;
    int mUnum = 0;
    float mMatchTime = 0.0f;
    int mTeamIndex = TI_NONE;
    int mPlayMode = PM_UNKNOWN;
    float mFieldLength = -1.0f;
    float mFieldWidth = -1.0f;
    float mGoalWidth = -1.0f;
    float mGoalDepth = -1.0f;
    float mGoalHeight = -1.0f;
    float mPenaltyLength = -1.0f;
    float mPenaltyWidth = -1.0f;
    FieldScale mFieldScale;
    std::string mOppTeamName;
    salt::Vector3f mLFCenter;
    salt::Vector3f mRFCenter;
    salt::Vector3f mLFForce;
    salt::Vector3f mRFForce;
    /** The gyro rates: while a message is read those it brings, in the torso
     *  frame; after the update those of mFieldGyroAngularVel. */
    salt::Vector3f mGyroAngularVel;
    /** The latest rates that turned into the field frame. */
    salt::Vector3f mFieldGyroAngularVel;
    /** Whether this cycle's message brought gyro rates (still in the torso frame). */
    bool mGyroInSensorFrame = false;
    PoseSource mPoseSource = PoseSource::Gyro;
    /** This cycle's pose as the robot's own motion gives it (the gyro's turn and the
     *  standing foot's step from the last pose), before landmarks replace it. */
    salt::Matrix mOwnMotionPose;
    std::vector<salt::Vector3f> mBallPosHistory;
    /** The update (cycle number) in which each position of the history was taken. */
    std::vector<int> mBallPosCycles;
    salt::Vector3f mBallVel;
    std::vector<salt::Vector3f> mBallPath;
    salt::Vector3f mBreakGoalPoint;
    float mBreakGoalTime = 0.0f;
    std::vector<salt::Vector3f> mTeammatePositions;
    std::vector<salt::Vector3f> mOpponentPositions;
    float mHearTime = 0.0f;
    std::string mHearSender;
    std::string mHearMessage;
    /** Whether this cycle's message brought vision ("See"). */
    bool mVisionThisCycle = false;
};

/** Class object: base "zeitgeist/Leaf" and the world model's script functions. */
class Class_WorldModel : public zeitgeist::Class
{
public:
    Class_WorldModel() : Class("WorldModel") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<WorldModel>(); }
};

#endif // AGENT_WORLDMODEL_H
