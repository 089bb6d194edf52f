// The get-up's states, driven by synthetic perceptions.

#include "SkillHarness.h"

#include "skill/GetUp.h"

#include <gmock/gmock.h>

#include <any>
#include <string>
#include <vector>

namespace
{
BodyState HipsAt(BodyState body, float angle)
{
    return body.Joint(11, angle).Joint(12, angle);
}

BodyState Shaking(BodyState body, float rate)
{
    body.gyro = salt::Vector3f(rate, 0.0f, 0.0f);
    return body;
}

struct Step
{
    BodyState body;
    int state;
};

struct StateCase
{
    const char* name;
    std::vector<Step> steps;
    bool finished;
};

class GetUpTest : public SkillTest
{
protected:
    GetUpTest() : getUp(InstallSkill<GetUp>("getup")) {}
    std::shared_ptr<GetUp> getUp;
};

TEST_F(GetUpTest, StatesFollowTheHipsTheBodyAndTheFall)
{
    const BodyState front = BodyState::Lying(-80.0f);
    const BodyState back = BodyState::Lying(80.0f);
    const StateCase cases[] = {
        {"upright and calm: finished at once", {{BodyState::Standing(), 0}}, true},
        {"upright but shaking: not finished", {{Shaking(BodyState::Standing(), 2.0f), 0}}, false},
        {"on the front: state 2 skipped", {{front, 3}}, false},
        {"on the back: state 2, then back to 1", {{back, 2}, {HipsAt(back, -90.0f), 1}}, false},
        {"on the front, still moving: waits in 1", {{Shaking(front, 2.0f), 1}}, false},
        {"front sequence",
         {{front, 3},
          {HipsAt(BodyState::Lying(-78.0f), -57.0f), 4},
          {HipsAt(Shaking(BodyState::Lying(-63.7f), 5.0f), -37.23f), 5},
          {HipsAt(Shaking(BodyState::Lying(-63.7f), 5.0f), 0.0f), 5},
          {HipsAt(BodyState::Lying(-63.7f), 0.0f), 1}},
         false},
        {"sitting not far enough over: back to 1", {{front, 3}, {HipsAt(BodyState::Lying(-70.0f), -57.0f), 1}}, false},
    };
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        getUp->Start(std::any());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            Cycle(*getUp, c.steps[i].body);
            EXPECT_EQ(c.steps[i].state, getUp->GetState()) << "step " << i;
        }
        EXPECT_EQ(c.finished, getUp->IsFinished());
    }
    EXPECT_EQ("", TakeErrors());
}

TEST_F(GetUpTest, NewStatesPoseIsCommandedInTheCycleItIsReached)
{
    getUp->Start(std::any());
    const std::string command = Cycle(*getUp, BodyState::Lying(-80.0f));
    ASSERT_EQ(3, getUp->GetState());
    // hips from 0 toward -57, knees toward -63
    EXPECT_LT(CommandedVelocity(command, "lle1"), 0.0f);
    EXPECT_LT(CommandedVelocity(command, "rle4"), 0.0f);
    EXPECT_GT(CommandedVelocity(command, "rle6"), 0.0f);
}

TEST_F(GetUpTest, AnUprightRobotIsNotLaidDownAgain)
{
    getUp->Start(std::any());
    Cycle(*getUp, BodyState::Lying(-80.0f));
    ASSERT_EQ(3, getUp->GetState());
    // up and calm, but lower than the finished test wants (leaning on a robot that lies
    // beside it): the sequence is held until the stuck rule starts it over
    BodyState low = BodyState::Standing();
    low.torso.SetPos(salt::Vector3f(0.0f, 0.0f, 0.30f));
    for (int i = 0; i <= GetUp::kStuckCycles + 1; ++i)
    {
        Cycle(*getUp, low);
    }
    EXPECT_EQ("(GetUp) Get Up Action meets some problem\n", TakeErrors());
    // starting over at 1, it holds its legs straight instead of lying down for state 2
    EXPECT_EQ(1, getUp->GetState());
    Cycle(*getUp, low);
    EXPECT_EQ(1, getUp->GetState());
    EXPECT_FALSE(getUp->IsFinished());
    Cycle(*getUp, BodyState::Standing());
    EXPECT_TRUE(getUp->IsFinished());
}

TEST_F(GetUpTest, StateHeldTooLongRestartsTheSequence)
{
    struct Stuck
    {
        const char* name;
        BodyState body;
        int state;
        int restart;
    };
    // hips that never reach the pose; in the restarting cycle the body moves,
    // so that the new state is not left at once: 3 starts over at 1, 1 goes on at 2
    const BodyState moving = Shaking(BodyState::Lying(-80.0f), 2.0f);
    const Stuck cases[] = {{"state3", BodyState::Lying(-80.0f), 3, 1}, {"state1", moving, 1, 2}};
    for (const Stuck& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto skill = InstallSkill<GetUp>(std::string("getup") + c.name);
        skill->Start(std::any());
        Cycle(*skill, c.body);
        ASSERT_EQ(c.state, skill->GetState());
        // the entering cycle counts 0: 151 more cycles reach a count of 151
        for (int i = 0; i <= GetUp::kStuckCycles; ++i)
        {
            Cycle(*skill, c.body);
        }
        EXPECT_EQ(c.state, skill->GetState());
        EXPECT_EQ("", TakeErrors());
        Cycle(*skill, moving);
        EXPECT_EQ(c.restart, skill->GetState());
        EXPECT_EQ("(GetUp) Get Up Action meets some problem\n", TakeErrors());
    }
}
} // namespace
