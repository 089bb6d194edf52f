// The joints' anchor offsets, read once from the robot in the in-process scene.

#include "agent/worldmodel/WorldModel.h"
#include "oxygen/HingeJoint.h"
#include "trainserver/TrainServer.h"
#include "utils/RequiredLink.h"
#include "zeitgeist/Core.h"

#include <array>

namespace
{
/** For each joint: the part it moves (C), and the parts whose positions give its
 *  offsets (A, then B). From the arms on, A is C's parent and B is C itself; for
 *  the head joints A is the joint's own part and B the part below it. */
struct AnchorPlan
{
    int joint;
    int part;
    int partA;
    int partB;
};

const AnchorPlan kAnchorPlan[] = {
    {JID_HJ2, RPI_HEAD, RPI_HEAD, RPI_NECK},
    {JID_HJ1, RPI_NECK, RPI_NECK, RPI_BODY},
    {JID_LAJ1, RPI_LSHOULDER, RPI_BODY, RPI_LSHOULDER},
    {JID_RAJ1, RPI_RSHOULDER, RPI_BODY, RPI_RSHOULDER},
    {JID_LAJ2, RPI_LUPPERARM, RPI_LSHOULDER, RPI_LUPPERARM},
    {JID_RAJ2, RPI_RUPPERARM, RPI_RSHOULDER, RPI_RUPPERARM},
    {JID_LAJ3, RPI_LELBOW, RPI_LUPPERARM, RPI_LELBOW},
    {JID_RAJ3, RPI_RELBOW, RPI_RUPPERARM, RPI_RELBOW},
    {JID_LAJ4, RPI_LLOWERARM, RPI_LELBOW, RPI_LLOWERARM},
    {JID_RAJ4, RPI_RLOWERARM, RPI_RELBOW, RPI_RLOWERARM},
    {JID_LLJ1, RPI_LHIP1, RPI_BODY, RPI_LHIP1},
    {JID_RLJ1, RPI_RHIP1, RPI_BODY, RPI_RHIP1},
    {JID_LLJ2, RPI_LHIP2, RPI_LHIP1, RPI_LHIP2},
    {JID_RLJ2, RPI_RHIP2, RPI_RHIP1, RPI_RHIP2},
    {JID_LLJ3, RPI_LTHIGH, RPI_LHIP2, RPI_LTHIGH},
    {JID_RLJ3, RPI_RTHIGH, RPI_RHIP2, RPI_RTHIGH},
    {JID_LLJ4, RPI_LSHANK, RPI_LTHIGH, RPI_LSHANK},
    {JID_RLJ4, RPI_RSHANK, RPI_RTHIGH, RPI_RSHANK},
    {JID_LLJ5, RPI_LANKLE, RPI_LSHANK, RPI_LANKLE},
    {JID_RLJ5, RPI_RANKLE, RPI_RSHANK, RPI_RANKLE},
    {JID_LLJ6, RPI_LFOOT, RPI_LANKLE, RPI_LFOOT},
    {JID_RLJ6, RPI_RFOOT, RPI_RANKLE, RPI_RFOOT}};
} // namespace

void WorldModel::SetupJointAnchorMap()
{
    mJointAnchorMap.clear();
    std::shared_ptr<TrainServer> ts;
    if (const auto core = GetCore())
    {
        ts = std::dynamic_pointer_cast<TrainServer>(core->Get(TrainServer::kNodePath));
    }
    REQUIRE_LINK(ts);

    std::array<salt::Vector3f, kLastRobotPart + 1> positions;
    std::array<std::shared_ptr<oxygen::Joint>, kLastRobotPart + 1> joints;
    for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
    {
        positions[part] = ts->GetRobotPartPos(part);
        if (part != RPI_BODY)
        {
            joints[part] = ts->GetRobotPartJoint(part);
        }
    }
    for (const AnchorPlan& plan : kAnchorPlan)
    {
        const auto hj = std::dynamic_pointer_cast<oxygen::HingeJoint>(joints[plan.part]);
        REQUIRE_LINK(hj);
        SetupHingeAnchor(plan.joint, hj, positions[plan.partA], positions[plan.partB]);
    }
    mJointAnchorsRead = true;
}

void WorldModel::SetupHingeAnchor(int j, const std::shared_ptr<oxygen::HingeJoint>& joint,
                                  const salt::Vector3f& posA, const salt::Vector3f& posB)
{
    SetupAnchorOffsets(j, joint->GetAnchor(oxygen::Joint::BI_FIRST), posA, posB);
}
