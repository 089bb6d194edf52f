#ifndef UTILS_KINEMATICS_H
#define UTILS_KINEMATICS_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

/** The two legs of the robot as a tree of 13 links below the torso, with forward and
 *  inverse kinematics on it.
 *
 * Body-model frame: x to the robot's right, y forward, z up; metres and radians.
 * The link table is working state shared by every skill of the agent: every inverse
 * kinematics call re-poses it, so calls must not overlap (not re-entrant).
 */
class Kinematics : public zeitgeist::Leaf
{
public:
    /** Link indices; 0 means "no link" in the sister, child and mother fields. */
    enum LinkIndex
    {
        TORSO = 1,
        LHIP_1, LHIP_2, LTHIGH, LSHANK, LANKLE, LFOOT,
        RHIP_1, RHIP_2, RTHIGH, RSHANK, RANKLE, RFOOT
    };
    static const int kLinkTableSize = RFOOT + 1;
    static const int kLegJoints = 6;

    struct Link
    {
        std::string name;
        int sister = 0;
        int child = 0;
        int mother = 0;
        salt::Vector3f jointAxis; ///< in the mother's frame at zero angle
        salt::Vector3f anchor;    ///< the joint relative to the centre of the link's own body
        salt::Vector3f relPos;    ///< the joint relative to the mother's joint, mother's frame
        float jointAngle = 0.0f;
        salt::Vector3f worldPos;  ///< the joint's position
        salt::Matrix worldRot;    ///< orientation; the torso's holds its whole pose
    };

    /** Builds and poses the link table, so the node is usable at once. */
    Kinematics();
    ~Kinematics() override;

    /** Fills the table from the body dimensions, poses it from the torso's initial pose
     *  and derives the leg lengths and offsets. */
    void SetupLinks();

    /** Poses link j, its descendants and its following sisters from their mothers. */
    void ForwardKinematics(int j);

    /** The links from the torso (excluded) down to link t. Throws std::invalid_argument
     *  for a link without a mother (the torso, index 0). */
    std::vector<int> FindRoute(int t) const;

    /** The 6 x n Jacobian of the route (n links), row by row: rows 0..2 the linear, rows 3..5
     *  the angular part. An empty route throws std::out_of_range. */
    void CalcJacobian(std::vector<float>& jacobian, const std::vector<int>& route) const;

    /** The 6-vector (position error, rotation error) that moves current toward target. */
    static void CalcVWerr(float err[6], const salt::Matrix& target, const salt::Matrix& current);

    /** Joint speeds dq of one leg that move its foot with (footVel, footAngVel) while the
     *  torso moves with (torsoVel, torsoAngVel), on the table as last posed. dq is left as it
     *  was when the least-squares solve fails. */
    void FootJacobianStep(const salt::Vector3f& torsoVel, const salt::Vector3f& torsoAngVel,
                          const salt::Vector3f& footVel, const salt::Vector3f& footAngVel,
                          float dq[6], bool left);

    /** The six joint angles of one leg (hip yaw-pitch, hip roll, hip pitch, knee, ankle pitch,
     *  ankle roll) that put the centre of the foot body at the foot pose, with the torso at
     *  the torso pose (both in one frame). On failure angles hold the closed-form seed when
     *  the iteration failed, and are unchanged otherwise; they never receive a NaN. */
    bool LegIK(const salt::Matrix& torso, const salt::Matrix& foot, float angles[6], bool left);

    /** Closed-form leg angles from the hip joint pose and the ankle joint pose, treating thigh
     *  and shank as straight segments; angles are written only on success. */
    bool LegIKAnalytic(const salt::Matrix& hip, float thighLength, float shankLength,
                       const salt::Matrix& ankle, float angles[6], bool left);

    /** Damped Jacobian iteration of the route to link t toward the target pose of its joint,
     *  starting from the current angles; false when a step cannot be solved. */
    bool InverseKinematics(int t, const salt::Matrix& target);

    const Link& GetLink(int index) const { return mLinks.at(index); }
    void SetJointAngle(int index, float angle) { mLinks.at(index).jointAngle = angle; }

    float GetThighLength() const { return mThighLength; }
    float GetShankLength() const { return mShankLength; }
    const salt::Vector3f& GetLeftHipOffset() const { return mLeftHipOffset; }
    const salt::Vector3f& GetRightHipOffset() const { return mRightHipOffset; }
    const salt::Vector3f& GetFootAnchor() const { return mFootAnchor; }

private:
    void SetupLeg(bool left);
    void SetupLink(int index, const char* name, int mother, int child, int sister,
                   const salt::Vector3f& jointAxis, const salt::Vector3f& bodyRelMother,
                   const salt::Vector3f& anchor);

    std::array<Link, kLinkTableSize> mLinks;

    // body dimensions (right leg where it matters; the left leg mirrors x)
    const salt::Vector3f mFootRelAnkle;
    const salt::Vector3f mAnkleRelShank;
    const salt::Vector3f mShankRelThigh;
    const salt::Vector3f mThighRelHip2;
    const salt::Vector3f mHip1Axis;
    const salt::Vector3f mHip1RelTorso;
    const salt::Vector3f mHip2RelHip1;
    const salt::Vector3f mTorsoInitPos;

    // derived from the posed table by SetupLinks
    float mThighLength = 0.0f;
    float mShankLength = 0.0f;
    salt::Vector3f mLeftHipOffset;
    salt::Vector3f mRightHipOffset;
    salt::Vector3f mFootAnchor;
};

/** The class object of Kinematics: a leaf without script functions. */
class Class_Kinematics : public zeitgeist::Class
{
public:
    Class_Kinematics() : Class("Kinematics") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override
    {
        return std::make_shared<Kinematics>();
    }
};

#endif // UTILS_KINEMATICS_H
