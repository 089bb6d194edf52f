#include "agent/worldmodel/WorldModel.h"

#include "agent/worldmodel/ObjectNameTable.h"
#include "utils/MathUtils.h"
#include "utils/NormalizeAngle.h"
#include "utils/RequiredLink.h"
#include "utils/RigidFit.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTimeStepTolerance = 0.001;
/** Teammates and opponents kept in the player lists. */
constexpr int kTrackedPlayers = 3;
/** The angle of an object straight ahead, in the agent's frame, whose forward axis is +y. */
constexpr double kForwardAngle = 90.0;
/** The landmarks move the robot's believed pose by their noise at most this far (m)
 *  beyond the motion its legs measured (at the goal line 99 % of such moves stay
 *  within a third of it). */
constexpr float kMaxPoseNoise = 0.5f;
/** Nor do they turn it further than this (degrees) beyond the turn the gyro measured:
 *  their turns stay within about 1 degree, and a beam turns the robot by up to 10. */
constexpr double kMaxTurnNoise = 3.0;
/** A robot on its feet: its torso's up axis leans less than this (degrees; the walk
 *  bends it forward by up to about 16) and stands at least this high (m; 0.33-0.36
 *  walking, lower while getting up). Its motion beyond what the legs measured is then
 *  a stumble's few centimetres, not that of a fall or a get-up. */
constexpr double kUprightLean = 30.0;
constexpr float kStandingHeight = 0.3f;
} // namespace

WorldModel::WorldModel() = default;

void WorldModel::OnLink()
{
    if (auto core = GetCore())
    {
        mParser = std::dynamic_pointer_cast<oxygen::BaseParser>(core->New("SexpParser"));
    }
    REQUIRE_LINK(mParser);

    SetupJointNameMap();
    SetupObjectNameMap();
    SetupRobotPartMatrices(0.0f);
    SetupPlayModeMap();
}

void WorldModel::SetupJointNameMap()
{
    mJointNameMap = {
        {"hj2", JID_HJ2},   {"hj1", JID_HJ1},   {"laj1", JID_LAJ1}, {"raj1", JID_RAJ1}, {"laj2", JID_LAJ2},
        {"raj2", JID_RAJ2}, {"laj3", JID_LAJ3}, {"raj3", JID_RAJ3}, {"laj4", JID_LAJ4}, {"raj4", JID_RAJ4},
        {"llj1", JID_LLJ1}, {"rlj1", JID_RLJ1}, {"llj2", JID_LLJ2}, {"rlj2", JID_RLJ2}, {"llj3", JID_LLJ3},
        {"rlj3", JID_RLJ3}, {"llj4", JID_LLJ4}, {"rlj4", JID_RLJ4}, {"llj5", JID_LLJ5}, {"rlj5", JID_RLJ5},
        {"llj6", JID_LLJ6}, {"rlj6", JID_RLJ6}};
}

void WorldModel::SetupObjectNameMap()
{
    mObjectNameMap = MakeObjectNameTable();
}

void WorldModel::SetupPlayModeMap()
{
    mPlayModeMap = {
        {"BeforeKickOff", PM_BEFORE_KICK_OFF},
        {"KickOff_Left", PM_KICK_OFF_LEFT},
        {"KickOff_Right", PM_KICK_OFF_RIGHT},
        {"PlayOn", PM_PLAY_ON},
        {"KickIn_Left", PM_KICK_IN_LEFT},
        {"KickIn_Right", PM_KICK_IN_RIGHT},
        {"corner_kick_left", PM_CORNER_KICK_LEFT},
        {"corner_kick_right", PM_CORNER_KICK_RIGHT},
        {"goal_kick_left", PM_GOAL_KICK_LEFT},
        {"goal_kick_right", PM_GOAL_KICK_RIGHT},
        {"offside_left", PM_OFFSIDE_LEFT},
        {"offside_right", PM_OFFSIDE_RIGHT},
        {"GameOver", PM_GAME_OVER},
        {"Goal_Left", PM_GOAL_LEFT},
        {"Goal_Right", PM_GOAL_RIGHT},
        {"free_kick_left", PM_FREE_KICK_LEFT},
        {"free_kick_right", PM_FREE_KICK_RIGHT},
        {"unknown", PM_UNKNOWN}};
}

void WorldModel::Update(const std::string& message)
{
    // debug priority: the per-cycle trace goes to the log file, not to the terminal
    GetLog().Debug() << "message " << message << '\n';
    mLastSimTime = mSimTime;
    ResetFootForces();
    MarkObjectsUnseen();
    mVisionThisCycle = false;
    ParsePerception(message);
    UpdateVisionObjects();
    UpdateRobotPartMatrices();
    CarryUnseenBall();
    UpdateBall();
    UpdatePlayers();
    ++mCycleCount;
    RotateGyroIntoField();
    CheckTimeStep();
}

void WorldModel::ResetFootForces()
{
    mLFCenter = salt::Vector3f();
    mRFCenter = salt::Vector3f();
    mLFForce = salt::Vector3f();
    mRFForce = salt::Vector3f();
}

void WorldModel::MarkObjectsUnseen()
{
    for (const auto& entry : mObjectNameMap)
    {
        mVisionMap[entry.second].distance = kUnseenDistance;
    }
}

void WorldModel::UpdateVisionObjects()
{
    for (auto& entry : mVisionMap)
    {
        VisionSense& sense = entry.second;
        if (!sense.IsSeen())
        {
            continue;
        }
        const float theta = static_cast<float>(NormalizeAngle(sense.theta + kForwardAngle) * kDegToRad);
        const float phi = static_cast<float>(NormalizeAngle(sense.phi) * kDegToRad);
        const float d = static_cast<float>(sense.distance);
        sense.local = salt::Vector3f(d * std::cos(phi) * std::cos(theta), d * std::cos(phi) * std::sin(theta),
                                     d * std::sin(phi));
    }
}

// Within a quarter metre of the torso the ball lies below the camera's view, and the
// landmarks place the robot anew at each vision, a few centimetres off each time (a
// tenth of a metre and more at the goal line, where they all lie far ahead). Held
// where it was last seen, the ball would jump against the robot by as much, more than
// the window in which it can be kicked. For a robot on its feet, what the landmarks
// change of the pose beyond the motion its legs and gyro measured is their noise, and
// the remembered ball and its predicted path go along with it: relative to the robot
// the ball then moves as the robot moved. A larger change is the robot moved by other
// means (a beam, the referee; a beam onto the robot's own place turns it, and would
// swing a ball 15 m away by metres), and one that falls, lies or gets up moves further
// than its legs tell: both leave the ball where it lay.
void WorldModel::CarryUnseenBall()
{
    const bool byLandmarks = mPoseSource != PoseSource::Legs && mPoseSource != PoseSource::Gyro;
    const salt::Matrix& pose = mRobotPartMatrixMap[RPI_BODY];
    const salt::Vector2f from = XYOf(mOwnMotionPose.Pos());
    const salt::Vector2f to = XYOf(pose.Pos());
    if (mVisionMap[VO_BALL].IsSeen() || !byLandmarks || !IsOnFeet(pose) || !IsLandmarkNoise(from, to))
    {
        return;
    }
    const double turnDeg =
        NormalizeAngle((GetYawFromMatrix(pose) - GetYawFromMatrix(mOwnMotionPose)) / kDegToRad);
    if (std::fabs(turnDeg) > kMaxTurnNoise)
    {
        return;
    }
    const float turn = static_cast<float>(turnDeg * kDegToRad);
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const auto carry = [&](salt::Vector3f& p) {
        const salt::Vector2f offset = XYOf(p) - from;
        p.x() = to.x() + c * offset.x() - s * offset.y();
        p.y() = to.y() + s * offset.x() + c * offset.y();
    };
    std::for_each(mBallPosHistory.begin(), mBallPosHistory.end(), carry);
    std::for_each(mBallPath.begin(), mBallPath.end(), carry);
}

bool WorldModel::IsOnFeet(const salt::Matrix& torso)
{
    return torso(2, 2) >= std::cos(kUprightLean * kDegToRad) && torso.Pos().z() >= kStandingHeight;
}

bool WorldModel::IsLandmarkNoise(const salt::Vector2f& ownMotion, const salt::Vector2f& landmarks)
{
    return (landmarks - ownMotion).Length() <= kMaxPoseNoise;
}

void WorldModel::UpdatePlayers()
{
    // The league's server sends vision in every third message only: in the messages
    // between, the players stay where the last vision saw them, and only the own
    // entry moves. Emptied there, the lists would leave every agent alone with the
    // ball two cycles in three.
    if (!mVisionThisCycle && mTeammatePositions.size() == kTrackedPlayers)
    {
        if (mUnum >= 1 && mUnum <= kTrackedPlayers)
        {
            mTeammatePositions[mUnum - 1] = GetRobotPartPos(RPI_BODY);
        }
        return;
    }
    mTeammatePositions.clear();
    mOpponentPositions.clear();
    for (int n = 1; n <= kTrackedPlayers; ++n)
    {
        mTeammatePositions.push_back(n == mUnum ? GetRobotPartPos(RPI_BODY)
                                                : SeenPlayerPosition("TEAMMATE" + std::to_string(n)));
    }
    for (int n = 1; n <= kTrackedPlayers; ++n)
    {
        mOpponentPositions.push_back(SeenPlayerPosition("OPPONENT" + std::to_string(n)));
    }
}

salt::Vector3f WorldModel::SeenPlayerPosition(const std::string& name)
{
    const auto id = mObjectNameMap.find(name);
    if (id == mObjectNameMap.end())
    {
        return kUnseenPlayer;
    }
    const VisionSense& sense = mVisionMap[id->second];
    // distance 0 is a reading, but no usable position of a player
    if (sense.distance <= 0.0)
    {
        return kUnseenPlayer;
    }
    const salt::Vector3f position = CameraPose().Transform(sense.local);
    return IsNearField(position) ? position : kUnseenPlayer;
}

void WorldModel::RotateGyroIntoField()
{
    if (mGyroInSensorFrame)
    {
        const salt::Vector3f turned = mRobotPartMatrixMap[RPI_BODY].Rotate(mGyroAngularVel);
        // rates too large to turn into the field frame are dropped, as an
        // unreadable reading is: the last ones stay
        if (IsFinite(turned))
        {
            mFieldGyroAngularVel = turned;
        }
        mGyroInSensorFrame = false;
    }
    mGyroAngularVel = mFieldGyroAngularVel;
}

void WorldModel::CheckTimeStep()
{
    if (std::fabs((mSimTime - mLastSimTime) - kCycleStep) > kTimeStepTolerance)
    {
        GetLog().Error() << "(Time Jump) " << static_cast<double>(mLastSimTime) << " "
                         << static_cast<double>(mSimTime) << '\n';
    }
}
