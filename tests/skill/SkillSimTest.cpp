// The skills moving the robot of the in-process simulation: what shows a real
// fault (fell, did not move, wrong direction, never finished).

#include "SkillSimHarness.h"

#include "skill/Block.h"
#include "skill/GetUp.h"
#include "skill/Kick.h"

#include <gmock/gmock.h>

#include <any>
#include <cmath>

namespace
{
/** Ten seconds of simulation. */
constexpr int kTenSeconds = 500;

class GetUpSimTest : public SkillSimTest
{
protected:
    void SetUp() override
    {
        SkillSimTest::SetUp();
        getUp = InstallSkill<GetUp>("getup");
    }
    std::shared_ptr<GetUp> getUp;
};

TEST_F(GetUpSimTest, GetsUpFromTheFrontAndFromTheBack)
{
    for (const bool onFront : {true, false})
    {
        SCOPED_TRACE(onFront ? "front" : "back");
        PlaceLying(kStartX, 0.0f, onFront);
        ASSERT_EQ(onFront ? FT_ROLL_NEGATIVE : FT_ROLL_POSITIVE, FallType());
        getUp->Start(std::any());
        Run(*getUp, kTenSeconds, [&] { return getUp->IsFinished(); });
        EXPECT_TRUE(getUp->IsFinished());
        EXPECT_EQ(FT_UPRIGHT, FallType());
        EXPECT_GT(TorsoPos().z(), 0.3f) << "standing";
        // and it stays up once the skill has let go
        for (int i = 0; i < 50; ++i)
        {
            Idle();
        }
        EXPECT_EQ(FT_UPRIGHT, FallType());
    }
    EXPECT_EQ("", TakeErrors());
}

class KickSimTest : public SkillSimTest
{
protected:
    void SetUp() override
    {
        SkillSimTest::SetUp();
        kick = InstallSkill<Kick>("kick");
    }
    std::shared_ptr<Kick> kick;
};

TEST_F(KickSimTest, BallAtEitherFootIsKickedForward)
{
    for (const int side : {1, -1})
    {
        SCOPED_TRACE(side > 0 ? "right foot" : "left foot");
        PlaceStanding(kStartX, 0.0f);
        // facing +x, the right foot is at -y
        const salt::Vector3f ball(kStartX + 0.16f, -side * 0.055f, 0.042f);
        server->DropBall(ball);
        kick->Start(std::any(side));
        bool struck = false;
        Run(*kick, kTenSeconds, [&] {
            struck = struck || kick->GetPhase() == Kick::kRetract;
            return kick->IsFinished();
        });
        EXPECT_TRUE(struck);
        EXPECT_TRUE(kick->IsFinished());
        EXPECT_EQ(FT_UPRIGHT, FallType());
        for (int i = 0; i < 100; ++i)
        {
            Idle();
        }
        const salt::Vector3f moved = server->GetBallPos() - ball;
        EXPECT_GT(moved.x(), 1.0f) << "forward";
        EXPECT_LT(std::fabs(moved.y()), 0.5f * moved.x()) << "not sideways";
        EXPECT_EQ(FT_UPRIGHT, FallType());
    }
    EXPECT_EQ("", TakeErrors());
}

TEST_F(KickSimTest, BallOutOfLineIsNotKickedAndTheRobotStaysUp)
{
    PlaceStanding(kStartX, 0.0f);
    const salt::Vector3f ball(kStartX + 0.16f, -0.3f, 0.042f);
    server->DropBall(ball);
    kick->Start(std::any(1));
    Run(*kick, kTenSeconds, [&] { return kick->IsFinished(); });
    EXPECT_TRUE(kick->IsFinished());
    EXPECT_EQ(Kick::kRecover, kick->GetPhase());
    EXPECT_LT((server->GetBallPos() - ball).Length(), 0.01f);
    EXPECT_EQ(FT_UPRIGHT, FallType());
}
} // namespace
