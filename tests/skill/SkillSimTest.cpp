// The skills moving the robot of the in-process simulation: what shows a real
// fault (fell, did not move, wrong direction, never finished).

#include "SkillSimHarness.h"

#include "skill/Block.h"
#include "skill/GetUp.h"
#include "skill/Kick.h"
#include "skill/WalkTo.h"
#include "skill/WalkToParam.h"
#include "support/SkillField.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <functional>

namespace
{
/** Ten seconds of simulation. */
constexpr int kTenSeconds = 500;
/** The get-up's motion takes about 3.8 s; a limb frozen by the self-collision rule holds it a second longer. */
constexpr int kGetUpCycles = 225;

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

TEST_F(GetUpSimTest, GetsUpFromTheFrontAndFromTheBackInTimeAndClearOfItself)
{
    for (const bool onFront : {true, false})
    {
        SCOPED_TRACE(onFront ? "front" : "back");
        PlaceLying(kStartX, 0.0f, onFront);
        ASSERT_EQ(onFront ? FT_ROLL_NEGATIVE : FT_ROLL_POSITIVE, FallType());
        getUp->Start(std::any());
        const int cycles = Run(*getUp, kTenSeconds, [&] { return getUp->IsFinished(); });
        EXPECT_TRUE(getUp->IsFinished());
        EXPECT_LE(cycles, kGetUpCycles);
        EXPECT_EQ(TakeSelfCollisions(), "");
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

// The think cycle holds the head tilted all the while; the robot may lie on any side.
TEST_F(GetUpSimTest, GetsUpFromEverySideWithTheHeadTiltedAsTheThinkCycleHoldsIt)
{
    headTilt = 9.0f;
    struct Lying
    {
        const char* name;
        std::function<void()> place;
        int fallType;
    };
    const Lying cases[] = {{"front", [&] { PlaceLying(kStartX, 0.0f, true); }, FT_ROLL_NEGATIVE},
                           {"back", [&] { PlaceLying(kStartX, 0.0f, false); }, FT_ROLL_POSITIVE},
                           {"left side", [&] { PlaceOnSide(kStartX, 0.0f, true); }, FT_PITCH_POSITIVE},
                           {"right side", [&] { PlaceOnSide(kStartX, 0.0f, false); }, FT_PITCH_NEGATIVE}};
    for (const Lying& lying : cases)
    {
        SCOPED_TRACE(lying.name);
        lying.place();
        ASSERT_EQ(lying.fallType, FallType());
        getUp->Start(std::any());
        Run(*getUp, kTenSeconds, [&] { return getUp->IsFinished(); });
        EXPECT_TRUE(getUp->IsFinished());
        EXPECT_EQ(FT_UPRIGHT, FallType());
        EXPECT_GT(TorsoPos().z(), 0.3f) << "standing";
    }
    EXPECT_EQ("", TakeErrors());
    EXPECT_EQ("", TakeSelfCollisions());
}

// On the league's server the robots' arms ran into their thighs in the walk that follows a get-up:
// the hanging arms turned into the walking pose, and the rule froze arm and leg for a second.
TEST_F(GetUpSimTest, WalkingOffAfterAGetUpKeepsTheArmsClearOfTheThighs)
{
    InstallSkill<Trajectory>("trajectory");
    auto walk = InstallSkill<WalkTo>("walkto");
    JoinLeftTeam();
    for (const bool onFront : {true, false})
    {
        SCOPED_TRACE(onFront ? "front" : "back");
        PlaceLying(kStartX, 0.0f, onFront);
        getUp->Start(std::any());
        Run(*getUp, kTenSeconds, [&] { return getUp->IsFinished(); });
        ASSERT_TRUE(getUp->IsFinished());
        // ahead, then turning to the side as well, the target given anew every cycle as the behaviour does
        WalkToParam param{kStartX + 3.0f, 0.0f, 0.0f, 1};
        walk->Start(std::any(param));
        int cycle = 0;
        Run(*walk, 300, [&] {
            param.heading = ++cycle < 150 ? 0.0f : 90.0f;
            walk->UpdateParam(std::any(param));
            return false;
        });
        EXPECT_EQ(FT_UPRIGHT, FallType());
    }
    EXPECT_EQ("", TakeSelfCollisions());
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
    salt::Vector3f KickBallAtFoot(int param);
    std::shared_ptr<Kick> kick;
};

/** Kicks a ball lying before the kicking foot of the standing robot (param as the
 *  kick takes it) and returns the ball's move; the kick must have struck and
 *  finished with the robot up. */
salt::Vector3f KickSimTest::KickBallAtFoot(int param)
{
    PlaceStanding(kStartX, 0.0f);
    // facing +x, the right foot is at -y
    const float side = param > 0 ? 1.0f : -1.0f;
    const salt::Vector3f ball(kStartX + 0.16f, -side * 0.055f, 0.042f);
    server->DropBall(ball);
    kick->Start(std::any(param));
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
    EXPECT_EQ(FT_UPRIGHT, FallType());
    return server->GetBallPos() - ball;
}

TEST_F(KickSimTest, BallAtEitherFootIsKickedForward)
{
    for (const int side : {1, -1})
    {
        SCOPED_TRACE(side > 0 ? "right foot" : "left foot");
        const salt::Vector3f moved = KickBallAtFoot(side);
        EXPECT_GT(moved.x(), 1.0f) << "forward";
        EXPECT_LT(std::fabs(moved.y()), 0.5f * moved.x()) << "not sideways";
    }
    EXPECT_EQ("", TakeErrors());
}

// The fixed swing of the alternative kick sends the ball shorter, and more across. In a
// simulation of its own: where it sends the ball depends on the pose earlier kicks leave.
TEST_F(KickSimTest, AlternativeKickOfEitherFootSendsTheBallOn)
{
    for (const int side : {1, -1})
    {
        SCOPED_TRACE(side > 0 ? "right foot" : "left foot");
        const salt::Vector3f moved = KickBallAtFoot(2 * side);
        EXPECT_GT(moved.x(), 0.3f) << "forward";
        EXPECT_LT(std::fabs(moved.y()), moved.x()) << "not sideways";
    }
    EXPECT_EQ("", TakeErrors());
    EXPECT_EQ("", TakeSelfCollisions());
}

// At the kick challenge's place the landmarks stand 15 m and more away, and with the
// camera's noise they put the torso's height centimetres off, the swing placed from
// it out of the leg's reach. On both feet and on one, the height is the standing leg's.
TEST(KickFieldTest, TorsoHeightFollowsTheStandingLegThroughTheKick)
{
    // a foot that carries more than a fifth of the robot's weight stands
    constexpr float kStandingForce = 10.0f;
    SkillField field;
    ASSERT_TRUE(field.IsReady());
    field.SetVisionNoise(true);
    auto kick = std::make_shared<Kick>();
    field.Install(kick, KickActionName);
    field.PlaceRobot(-0.15f, 0.055f, 0.0f);
    field.GetTrainServer().DropBall(salt::Vector3f(0.0f, 0.0f, 0.042f));
    kick->Start(std::any(1));
    int standing = 0;
    float worst = 0.0f;
    testing::internal::CaptureStdout();
    for (int cycle = 0; cycle < kTenSeconds && !kick->IsFinished(); ++cycle)
    {
        field.Step(kick.get());
        const WorldModel& wm = field.GetWorldModel();
        if (std::max(wm.GetLFForce().z(), wm.GetRFForce().z()) > kStandingForce)
        {
            ++standing;
            const float height = field.GetTrainServer().GetRobotPartPos(TrainServer::kTorsoId).z();
            worst = std::max(worst, std::fabs(field.GetWorldModel().GetRobotPartPos(RPI_BODY).z() - height));
        }
    }
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "the inverse kinematics found its angles";
    EXPECT_TRUE(kick->IsFinished());
    EXPECT_FALSE(field.HasFallen());
    EXPECT_GT(standing, 50);
    EXPECT_LT(worst, 0.01f);
    EXPECT_EQ("", field.TakeErrors());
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
class BlockSimTest : public SkillSimTest
{
protected:
    void SetUp() override
    {
        SkillSimTest::SetUp();
        block = InstallSkill<Block>("block");
    }

    /** Runs a block of the offset from standing to its end. */
    void Split(float offset);
    void Dive(float offset);

    std::shared_ptr<Block> block;
};

// With no side known the ball never stops coming: each motion is held to the cycle limit.
void BlockSimTest::Split(float offset)
{
    PlaceStanding(kStartX, 0.0f);
    block->Start(std::any(offset));
    Run(*block, 2 * kTenSeconds, [&] { return block->IsFinished(); });
    EXPECT_TRUE(block->IsFinished());
    EXPECT_EQ(Block::kSpread, block->GetState());
    // straight legs rolled apart, on both sides alike
    const float angle = std::fabs(block->GetDiveAngle());
    EXPECT_GT(wm->GetHJoint(JID_LLJ2).angle, 0.5f * angle);
    EXPECT_LT(wm->GetHJoint(JID_RLJ2).angle, -0.5f * angle);
    EXPECT_LT(std::fabs(wm->GetHJoint(JID_LLJ4).angle), -0.5f * Action::kStandKnee) << "knees straightened";
    EXPECT_EQ("", TakeErrors());
    EXPECT_EQ("", TakeSelfCollisions());
}

void BlockSimTest::Dive(float offset)
{
    PlaceStanding(kStartX, 0.0f);
    block->Start(std::any(offset));
    Run(*block, 2 * kTenSeconds, [&] { return block->IsFinished(); });
    EXPECT_TRUE(block->IsFinished());
    EXPECT_EQ(Block::kDive, block->GetState());
    EXPECT_NE(FT_UPRIGHT, FallType()) << "down";
    // facing +x, the right is -y
    const float sideways = TorsoPos().y();
    EXPECT_GT(offset < 0.0f ? -sideways : sideways, 0.1f) << "on the ball's side";
    EXPECT_EQ("", TakeSelfCollisions());
}

TEST_F(BlockSimTest, SplitToTheRight)
{
    Split(-0.2f);
}

TEST_F(BlockSimTest, SplitToTheLeft)
{
    Split(0.2f);
}

TEST_F(BlockSimTest, DiveToTheRight)
{
    Dive(-0.5f);
}

TEST_F(BlockSimTest, DiveToTheLeft)
{
    Dive(0.5f);
}

TEST_F(BlockSimTest, BallThatIsNotComingEndsTheBlock)
{
    JoinLeftTeam();
    PlaceStanding(kStartX, 0.0f);
    server->DropBall(salt::Vector3f(0.0f, 0.0f, 0.042f));
    block->Start(std::any(-0.5f));
    const int cycles = Run(*block, kTenSeconds, [&] { return block->IsFinished(); });
    EXPECT_TRUE(block->IsFinished());
    EXPECT_LT(cycles, 100);
    EXPECT_EQ(FT_UPRIGHT, FallType());
}
} // namespace
