#include "SoccerFixture.h"

#include "oxygen/HingeJoint.h"
#include "soccer/SoccerRuleAspect.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using oxygen::HingeEffector;
using oxygen::SoccerRuleAspect;

const std::set<std::string> kRightArmAndLeg = {"rae1", "rae2", "rae3", "rae4", "rle1",
                                               "rle2", "rle3", "rle4", "rle5", "rle6"};

class SoccerRuleAspectTest : public SoccerFixture
{
protected:
    /** Standing in the stand posture with the right thigh rolled out, the right arm hanging
     *  down and its lower arm turned and bent in against the thigh. */
    const std::map<std::string, float> kArmIntoThigh = {
        {"raj1", -90.0f}, {"raj3", 20.0f},  {"raj4", 20.0f},  {"rlj2", -10.0f}, {"rlj3", 39.6f}, {"rlj4", -65.2f},
        {"rlj5", 35.6f},  {"llj3", 39.6f},  {"llj4", -65.2f}, {"llj5", 35.6f}};

    void SetUp() override
    {
        SoccerFixture::SetUp();
        rules = Install<SoccerRuleAspect>("SoccerRuleAspect", "/sys/server/gamecontrol/SoccerRuleAspect");
        robot = ConnectPlayer(kId, salt::Vector3f(0, 0, kStandingHeight));
        perception = Cycle();
    }

    void RegisterSoccerClasses() override
    {
        SoccerFixture::RegisterSoccerClasses();
        core->RegisterClassObject(std::make_shared<oxygen::Class_SoccerRuleAspect>(), "");
    }

    /** One cycle driving every joint of pose toward its angle (degrees), and then the extra commands. */
    void Hold(const std::map<std::string, float>& pose, const std::string& extra = "")
    {
        std::string command;
        for (const auto& [joint, target] : pose)
        {
            std::string effector = joint;
            effector[effector.size() - 2] = 'e';
            command += "(" + effector + " " + std::to_string(0.1f * (target - HingeAngle(*perception, joint))) + ")";
        }
        perception = Cycle(command + extra);
    }

    /** Brings the robot into the pose before the kick-off, where the rule sleeps; every cycle
     *  must pass without a self-collision. */
    void TakePoseBeforeKickOff(const std::map<std::string, float>& pose)
    {
        gameState->SetPlayMode(oxygen::PM_BEFORE_KICK_OFF);
        for (int i = 0; i < 100; ++i)
        {
            Hold(pose);
            ASSERT_EQ(Pairs(), "") << "cycle " << i << " before the kick-off";
        }
        ASSERT_EQ(Frozen(), std::set<std::string>());
    }

    /** The last update's pairs, "part1-part2" (a "!" after a foul), blank separated. */
    std::string Pairs() const
    {
        std::string text;
        for (const auto& hit : rules->GetSelfCollisions(*robot))
        {
            text += (text.empty() ? "" : " ") + hit.part1 + "-" + hit.part2 + (hit.foul ? "!" : "");
        }
        return text;
    }

    std::vector<std::shared_ptr<HingeEffector>> Effectors() const
    {
        std::vector<std::shared_ptr<HingeEffector>> effectors;
        robot->ForEachDescendantOfType<HingeEffector>(
            [&effectors](const auto& effector) { effectors.push_back(effector); });
        return effectors;
    }

    std::set<std::string> Frozen() const
    {
        std::set<std::string> names;
        for (const auto& effector : Effectors())
        {
            if (effector->IsFrozen())
            {
                names.insert(effector->GetName());
            }
        }
        return names;
    }

    float MotorVelocity(const std::string& effector) const
    {
        for (const auto& candidate : Effectors())
        {
            if (candidate->GetName() == effector)
            {
                return std::dynamic_pointer_cast<oxygen::HingeJoint>(candidate->GetParent())->GetMotorVelocity();
            }
        }
        ADD_FAILURE() << effector;
        return 0.0f;
    }

    std::shared_ptr<SoccerRuleAspect> rules;
    std::shared_ptr<oxygen::AgentAspect> robot;
    std::shared_ptr<oxygen::PredicateList> perception;
};

TEST_F(SoccerRuleAspectTest, LowerArmInTheThighFreezesArmAndLegForOneSecondAndAgainOnlyAfterThree)
{
    TakePoseBeforeKickOff(kArmIntoThigh);
    gameState->SetPlayMode(oxygen::PM_PLAY_ON);
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        SCOPED_TRACE("cycle " + std::to_string(cycle) + " of PlayOn");
        // the elbow is told to turn at full speed, which a frozen joint ignores
        Hold(kArmIntoThigh, cycle % 50 == 20 ? "(rae3 6)" : "");
        const bool fouled = cycle == 0 || cycle == 150;
        const bool frozen = cycle < 50 || cycle >= 150;
        ASSERT_EQ(Pairs(), fouled ? "rlowerarm-rthigh!" : "rlowerarm-rthigh");
        ASSERT_EQ(Frozen(), frozen ? kRightArmAndLeg : std::set<std::string>());
        if (cycle % 50 == 20)
        {
            // realised at the start of the cycle, under the flags of the last one
            EXPECT_FLOAT_EQ(MotorVelocity("rae3"), frozen ? 0.0f : 6.0f);
        }
    }
}

TEST_F(SoccerRuleAspectTest, BeforeKickOffOrSwitchedOffReleasesEveryJointAndForgetsTheFreeze)
{
    TakePoseBeforeKickOff(kArmIntoThigh);
    gameState->SetPlayMode(oxygen::PM_PLAY_ON);
    Hold(kArmIntoThigh);
    ASSERT_EQ(Pairs(), "rlowerarm-rthigh!");

    gameState->SetPlayMode(oxygen::PM_BEFORE_KICK_OFF);
    Hold(kArmIntoThigh);
    EXPECT_EQ(Pairs(), "");
    EXPECT_EQ(Frozen(), std::set<std::string>());
    // the freeze is forgotten: the next hit is a foul at once
    gameState->SetPlayMode(oxygen::PM_GOAL_LEFT);
    Hold(kArmIntoThigh);
    EXPECT_EQ(Pairs(), "rlowerarm-rthigh!");
    EXPECT_EQ(Frozen(), kRightArmAndLeg);

    rules->SetSelfCollisionRule(false);
    EXPECT_EQ(Frozen(), std::set<std::string>());
    Hold(kArmIntoThigh);
    EXPECT_EQ(Pairs(), "");
    rules->SetSelfCollisionRule(true);
    Hold(kArmIntoThigh);
    EXPECT_EQ(Pairs(), "rlowerarm-rthigh!");
}

TEST_F(SoccerRuleAspectTest, BoxesThatAlwaysTouchAreNeverTestedEveryOtherPairIs)
{
    gameState->SetPlayMode(oxygen::PM_PLAY_ON);
    struct Case
    {
        const char* part;
        const char* into;
        const char* pair;
        std::set<std::string> frozen;
    };
    const std::set<std::string> rightArm = {"rae1", "rae2", "rae3", "rae4"};
    const std::set<std::string> leftLeg = {"lle1", "lle2", "lle3", "lle4", "lle5", "lle6"};
    std::set<std::string> rightArmLeftLeg = rightArm;
    rightArmLeftLeg.insert(leftLeg.begin(), leftLeg.end());
    const Case cases[] = {
        // named in scene-tree order whichever part moved; the torso freezes nothing
        {"rupperarm", "body", "body-rupperarm!", rightArm},
        {"rlowerarm", "lthigh", "rlowerarm-lthigh!", rightArmLeftLeg},
        {"lfoot", "rfoot", "rfoot-lfoot!", {"rle1", "rle2", "rle3", "rle4", "rle5", "rle6", "lle1", "lle2", "lle3",
                                          "lle4", "lle5", "lle6"}},
        {"rthigh", "body", "", {}},
        {"lthigh", "body", "", {}},
        {"rshank", "rthigh", "", {}},
        {"lshank", "lthigh", "", {}},
        {"rfoot", "rshank", "", {}},
        {"lfoot", "lshank", "", {}},
    };
    const salt::Matrix skewed =
        salt::Matrix::RotationZ(0.4f) * salt::Matrix::RotationX(0.7f) * salt::Matrix::RotationY(0.3f);
    int id = kId;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.part) + " into " + c.into);
        // a fresh robot, its part moved into the other one's centre, turned about every axis
        gameControl->AgentDisappear(id);
        robot = ConnectPlayer(++id, salt::Vector3f(0, 0, kStandingHeight));
        const std::string parts = "/usr/scene/AgentAspect" + std::to_string(id) + "/spacenao/";
        auto moved = Get<oxygen::Transform>(parts + c.part)->GetBody();
        salt::Matrix pose = skewed;
        pose.SetPos(Get<oxygen::Transform>(parts + c.into)->GetBody()->GetPosition());
        moved->SetWorldTransform(pose);
        rules->Update(kStep);
        EXPECT_EQ(Pairs(), c.pair);
        EXPECT_EQ(Frozen(), c.frozen);
    }
}

} // namespace
