// The block's choice of motion and side, and its states, driven by synthetic perceptions.

#include "SkillHarness.h"

#include "skill/Block.h"

#include <gmock/gmock.h>

#include <any>
#include <string>

namespace
{
// Each test gets a fresh block installed as "block". mBallCycle keeps counting across calls within
// a test, so the ball's track continues instead of jumping back to x = 3.
class BlockTest : public SkillTest
{
protected:
    BlockTest() : block(InstallSkill<Block>("block")) {}

    /** Standing, with the ball rolling along x at vx (m/s) from cycle to cycle. */
    BodyState WithBall(BodyState body, float vx)
    {
        // x advances by vx·0.02 per call, so successive perceptions read as a speed of vx; y stays
        // at 0.5 and the height at 0.04.
        body.ball = salt::Vector3f(3.0f + vx * 0.02f * mBallCycle++, 0.5f, 0.04f);
        return body;
    }

    /** Cycles enough for the ball's velocity to be known. */
    void BallRolling(float vx, const std::string& team = "left")
    {
        // Three perceptions give the world model enough successive positions to know the ball's
        // velocity before the block is asked.
        for (int i = 0; i < 3; ++i)
        {
            BodyState body = WithBall(BodyState::Standing(), vx);
            body.team = team;
            Perceive(body);
        }
    }

    std::shared_ptr<Block> block;
    int mBallCycle = 0;
};

TEST_F(BlockTest, OffsetChoosesModeAngleAndSide)
{
    struct Case
    {
        float offset;
        int mode;
        float angle;
        int foot;
    };
    // The sign of the offset picks the foot, with 0 counting as left. Its size picks the mode: 0
    // and 0.05 give no dive, 0.055 and 0.35 a split whose angle varies with the offset, and 0.36
    // or more a full dive at ∓45 degrees.
    const Case cases[] = {
        {0.055f, Block::kSplit, -4.588566f, RPI_LFOOT}, {-0.35f, Block::kSplit, 42.067062f, RPI_RFOOT},
        {0.36f, Block::kFullDive, -45.0f, RPI_LFOOT},   {-2.0f, Block::kFullDive, 45.0f, RPI_RFOOT},
        {0.0f, Block::kNoDive, 0.0f, RPI_LFOOT},         {-0.05f, Block::kNoDive, 0.0f, RPI_RFOOT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        // Start alone sets the mode, angle and foot; no cycle is needed before reading them.
        block->Start(std::any(c.offset));
        EXPECT_EQ(c.mode, block->GetMode());
        EXPECT_NEAR(c.angle, block->GetDiveAngle(), 1e-4);
        EXPECT_EQ(c.foot, block->GetFootPart());
        EXPECT_FALSE(block->IsFinished());
        EXPECT_EQ(Block::kStand, block->GetState());
    }
}

struct ComingCase
{
    const char* team;
    float vx;
    bool notComing;
};

// The side is told once and then kept: a fresh world model for each side.
TEST_F(BlockTest, BallComingOnTheLeftSideAndWithoutSide)
{
    // The rows run in order on one block, so each row continues the ball track of the one before.
    // Without a side the ball counts as coming in either direction; on the left side -1 m/s counts
    // as coming while -0.25 and +1 do not.
    const ComingCase cases[] = {{"", 1.0f, false},      {"", -1.0f, false},  {"left", -1.0f, false},
                                {"left", -0.25f, true}, {"left", 1.0f, true}};
    for (const ComingCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.team) + " " + std::to_string(c.vx));
        BallRolling(c.vx, c.team);
        EXPECT_EQ(c.notComing, block->IsBallNotComing());
    }
}

TEST_F(BlockTest, BallComingOnTheRightSide)
{
    // The right side mirrors the left: +1 m/s counts as coming, while +0.25 and -1 do not.
    const ComingCase cases[] = {{"right", 1.0f, false}, {"right", 0.25f, true}, {"right", -1.0f, true}};
    for (const ComingCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.vx));
        BallRolling(c.vx, c.team);
        EXPECT_EQ(c.notComing, block->IsBallNotComing());
    }
}

TEST_F(BlockTest, NoDiveEndsOnceStandingWithTheBallNotComing)
{
    block->Start(std::any(0.0f));
    BallRolling(-1.0f);
    // Joint 17 at -60 is not the stand pose, so the block stays unfinished regardless of the ball.
    Cycle(*block, WithBall(BodyState::Standing().Joint(17, -60.0f), -1.0f));
    EXPECT_FALSE(block->IsFinished());
    Cycle(*block, WithBall(BodyState::Standing(), -1.0f));
    EXPECT_FALSE(block->IsFinished()) << "the ball still comes";
    // A ball speed of 0 no longer counts as coming, and with the body standing the block ends in
    // kStand.
    Cycle(*block, WithBall(BodyState::Standing(), 0.0f));
    EXPECT_EQ(Block::kStand, block->GetState());
    EXPECT_TRUE(block->IsFinished());
}

TEST_F(BlockTest, StateHeldTooLongEndsTheBlock)
{
    block->Start(std::any(0.0f));
    BallRolling(-1.0f);
    const BodyState bent = BodyState::Standing().Joint(17, -60.0f);
    // a fresh block's first cycle continues the constructed state 0 and counts 1;
    // finished at the end of the cycle that counts 201
    for (int i = 0; i < Block::kStateCycleLimit; ++i)
    {
        Cycle(*block, WithBall(bent, -1.0f));
        ASSERT_FALSE(block->IsFinished()) << i;
    }
    Cycle(*block, WithBall(bent, -1.0f));
    EXPECT_TRUE(block->IsFinished());
}

TEST_F(BlockTest, ParameterThatIsNoFloatFinishesTheBlockStandingStill)
{
    // 0.2 is a double, not the float that Start casts to, so the cast fails, an error is logged
    // and the block finishes at once without moving.
    block->Start(std::any(0.2));
    EXPECT_EQ("ERROR:  (Block) bad_any_cast!\n", TakeErrors());
    EXPECT_TRUE(block->IsFinished()) << "the next decision takes over";
    EXPECT_TRUE(CommandsNoMotion(Cycle(*block, BodyState::Standing())));
}
} // namespace
