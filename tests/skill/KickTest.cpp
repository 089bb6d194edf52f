// The kick's phases, driven by synthetic perceptions: each row feeds a
// sequence of bodies and names the phase after each cycle.

#include "SkillHarness.h"

#include "skill/Kick.h"

#include <gmock/gmock.h>

#include <any>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Body = std::function<BodyState()>;

/** Standing, calm, the ball lined up before the right foot. */
BodyState Ready()
{
    // The ball lies 0.18 m ahead and 0.08 m to the right; the left-kick rows flip the sign of y to
    // -0.08.
    return BodyState::Standing().BallAt(0.18f, 0.08f);
}

// The body is produced by a function, so each step builds its own state from a fresh Ready()
// rather than sharing one object.
struct Step
{
    Body body;
    int phase;
};

struct PhaseCase
{
    const char* name;
    // The sign chooses the kicking side, with a negative value mirroring onto the left leg, and 2
    // selects the alternative kick, as the rows show.
    int param;
    std::vector<Step> steps;
    bool finished;
};

class KickTest : public SkillTest
{
protected:
    KickTest() : kick(InstallSkill<Kick>("kick")) {}

    /** Runs cycles with body until the phase is reached (at most limit cycles). */
    void RunUntil(int phase, const BodyState& body, int limit = 5)
    {
        // Stops as soon as the phase is reached, so a phase that is already current runs no cycle;
        // the assertion fails if five cycles are not enough.
        for (int i = 0; i < limit && kick->GetPhase() != phase; ++i)
        {
            Cycle(*kick, body);
        }
        ASSERT_EQ(phase, kick->GetPhase());
    }

    std::shared_ptr<Kick> kick;
};

TEST_F(KickTest, PhasesAdvanceOnTheirConditions)
{
    // Every row restarts the same kick with Start, so no row depends on the phase left by another.
    // In the normal-kick row, joint 13 rolled to -10 ends the shift, knee 18 at -105 starts the
    // swing, hip pitch 16 at 90 starts the retract, and 56.2 reaches the recover.
    const PhaseCase cases[] = {
        {"stand not reached: waits", 1, {{[] { return Ready().Joint(17, -60.0f); }, Kick::kWait}}, false},
        {"body not calm: waits",
         1,
         {{[] {
               BodyState b = Ready();
               b.gyro = salt::Vector3f(1.0f, 0.0f, 0.0f);
               return b;
           },
           Kick::kWait}},
         false},
        {"ball 0.2 m to the right: recovers without kicking, then finishes",
         1,
         {{[] { return BodyState::Standing().BallAt(0.18f, 0.2f); }, Kick::kRecover}},
         true},
        {"normal kick",
         1,
         {{Ready, Kick::kShift},
          {[] { return Ready().Joint(13, -10.0f); }, Kick::kLift},
          {[] { return Ready().Joint(13, -13.0f).Joint(14, -13.0f).Joint(18, -105.0f); }, Kick::kSwing},
          {[] { return Ready().Joint(14, -13.0f).Joint(16, 90.0f); }, Kick::kRetract},
          {[] { return Ready().Joint(14, -13.0f).Joint(16, 56.2f); }, Kick::kRecover},
          {[] { return Ready().Joint(14, -13.0f); }, Kick::kRecover}},
         false},
        {"kick recovers once hip rolls are back and the body is calm",
         0,
         {{Ready, Kick::kShift},
          {[] { return Ready().Joint(13, -10.0f); }, Kick::kLift},
          {[] { return Ready().Joint(18, -105.0f).Joint(16, 90.0f); }, Kick::kRetract},
          {[] { return Ready().Joint(14, -1.0f).Joint(16, 56.0f); }, Kick::kRecover},
          {Ready, Kick::kRecover}},
         true},
        {"alternative kick",
         2,
         {{Ready, Kick::kShift},
          {[] { return Ready().Joint(13, -10.0f).Joint(18, -105.0f); }, Kick::kWindUp},
          {[] { return Ready().Joint(20, -31.0f); }, Kick::kAlternativeSwing},
          {[] { return Ready().Joint(14, 25.0f); }, Kick::kRetract}},
         false},
        {"ball gone after the shift: recovers",
         1,
         {{Ready, Kick::kShift}, {[] { return BodyState::Standing().BallAt(0.18f, 0.3f).Joint(13, -10.0f); }, Kick::kRecover}},
         false},
        // mirrored: the left leg's angles arrive as the right's and the hip roll's sign turns
        {"left kick",
         -1,
         {{[] { return BodyState::Standing().BallAt(0.18f, -0.08f); }, Kick::kShift},
          {[] { return BodyState::Standing().BallAt(0.18f, -0.08f).Joint(14, 10.0f).Joint(17, -105.0f); },
           Kick::kSwing}},
         false},
        {"left alternative kick swings on the mirrored roll",
         -2,
         {{Ready, Kick::kShift},
          {[] { return Ready().Joint(14, 10.0f).Joint(17, -105.0f).Joint(19, -31.0f); }, Kick::kAlternativeSwing},
          {[] { return Ready().Joint(13, -25.0f); }, Kick::kRetract}},
         false},
    };
    for (const PhaseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Start must leave the kick unfinished for every parameter used in the rows.
        kick->Start(std::any(c.param));
        ASSERT_FALSE(kick->IsFinished());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            Cycle(*kick, c.steps[i].body());
            EXPECT_EQ(c.steps[i].phase, kick->GetPhase()) << "step " << i;
        }
        EXPECT_EQ(c.finished, kick->IsFinished());
    }
}

TEST_F(KickTest, ShiftLeansTowardTheSupportLegOfEitherSide)
{
    kick->Start(std::any(1));
    // For the right kick the shift commands negative lle2 and rle2 and a positive rle6; the left
    // kick mirrors every sign and moves lle6 instead.
    const std::string right = Cycle(*kick, Ready());
    ASSERT_EQ(Kick::kShift, kick->GetPhase());
    EXPECT_LT(CommandedVelocity(right, "lle2"), 0.0f);
    EXPECT_LT(CommandedVelocity(right, "rle2"), 0.0f);
    EXPECT_GT(CommandedVelocity(right, "rle6"), 0.0f);

    kick->Start(std::any(-1));
    const std::string left = Cycle(*kick, BodyState::Standing().BallAt(0.18f, -0.08f));
    ASSERT_EQ(Kick::kShift, kick->GetPhase());
    EXPECT_GT(CommandedVelocity(left, "lle2"), 0.0f);
    EXPECT_GT(CommandedVelocity(left, "rle2"), 0.0f);
    EXPECT_LT(CommandedVelocity(left, "lle6"), 0.0f);
}

TEST_F(KickTest, SwingStrikesOnlyOnceTheHipIsNearItsTarget)
{
    kick->Start(std::any(1));
    RunUntil(Kick::kShift, Ready());
    Cycle(*kick, Ready().Joint(13, -10.0f).Joint(18, -105.0f));
    ASSERT_EQ(Kick::kSwing, kick->GetPhase()) << TakeErrors();

    // the leg still drawn back: driven toward the inverse kinematics' angles
    std::string command = Cycle(*kick, Ready().Joint(16, -30.0f).Joint(18, -105.0f));
    ASSERT_EQ(Kick::kSwing, kick->GetPhase());
    EXPECT_LT(CommandedVelocity(command, "rle3"), 100.0f);

    // swung forward past the target less the margin: full speed on the pitch joints
    command = Cycle(*kick, Ready().Joint(16, 80.0f).Joint(18, -105.0f));
    ASSERT_EQ(Kick::kSwing, kick->GetPhase());
    // At 80 degrees the hip is close enough to its target that all three pitch joints are
    // commanded at exactly the limit of 100.
    EXPECT_EQ(100.0f, CommandedVelocity(command, "rle3"));
    EXPECT_EQ(100.0f, CommandedVelocity(command, "rle4"));
    EXPECT_EQ(100.0f, CommandedVelocity(command, "rle5"));
    EXPECT_EQ("", TakeErrors());
}

TEST_F(KickTest, SwingWithoutInverseKinematicsRetractsInsteadOfStriking)
{
    kick->Start(std::any(1));
    RunUntil(Kick::kShift, Ready());
    Cycle(*kick, Ready().Joint(13, -10.0f).Joint(18, -105.0f));
    ASSERT_EQ(Kick::kSwing, kick->GetPhase());

    // a torso 2 m up: the foot cannot reach the ground
    BodyState flying = Ready().Joint(16, 80.0f).Joint(18, -105.0f);
    // With the torso 2 m up the inverse kinematics fails and prints a line to stdout, and the
    // swing turns into the retract, so the hip pitch at 80 gets a negative command toward 56.
    flying.torso.SetPos(salt::Vector3f(0.0f, 0.0f, 2.0f));
    testing::internal::CaptureStdout();
    const std::string command = Cycle(*kick, flying);
    EXPECT_EQ("(Action) CalIKJAngle failed!\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(Kick::kRetract, kick->GetPhase());
    EXPECT_LT(CommandedVelocity(command, "rle3"), 0.0f) << "the hip pitch heads back to the retracted 56 degrees";
    EXPECT_NE(100.0f, CommandedVelocity(command, "rle4"));
}

/** A target of the kicking leg, written for the right leg; a roll's target turns
 *  its sign with the side. */
struct LegTarget
{
    int joint;
    float target;
    bool roll;
};

/** The command of a right-leg joint (mirrored: of its left twin) for its target
 *  with limit 100, from where the body holds it. */
void ExpectDrivenTo(const std::string& command, const BodyState& body, const LegTarget& t, int sign)
{
    // Right-leg joints carry even indices and each left twin the index just below. (joint - 10) /
    // 2 maps 12..22 onto effector numbers 1..6, so 16 -> rle3. A joint the body does not hold is
    // read as 0.
    const int joint = sign > 0 ? t.joint : t.joint - 1;
    const std::string effector = (sign > 0 ? "rle" : "lle") + std::to_string((t.joint - 10) / 2);
    const auto held = body.joints.find(joint);
    const float current = held == body.joints.end() ? 0.0f : held->second;
    // Roll targets flip sign on the left side. The expected value is CalculateVel from the held
    // angle with limit 100, compared within 0.001.
    const float target = t.roll ? t.target * static_cast<float>(sign) : t.target;
    EXPECT_NEAR(CalculateVel(current, target, 100.0f), CommandedVelocity(command, effector), 0.001f) << effector;
}

// The wind-up and the swing of the alternative kick are fixed poses of the kicking leg.
TEST_F(KickTest, AlternativeKickDrivesTheKickingLegToItsFixedPoses)
{
    const LegTarget windUp[] = {{12, -5.16f, false}, {14, -39.7f, true}, {16, 55.3f, false},
                                {18, -8.8f, false},  {20, -37.2f, false}, {22, 15.0f, true}};
    const LegTarget swing[] = {{12, 0.0f, false},   {14, 25.0f, true},   {16, 75.3f, false},
                               {18, -30.8f, false}, {20, -27.2f, false}, {22, -10.0f, true}};
    for (const int sign : {1, -1})
    {
        SCOPED_TRACE(sign > 0 ? "right leg" : "left leg");
        // the shift done and the leg drawn up; the mirrored kick reads the left leg's angles
        const int roll = sign > 0 ? 13 : 14;
        const int knee = sign > 0 ? 18 : 17;
        const int ankle = sign > 0 ? 20 : 19;
        const BodyState ready = BodyState::Standing().BallAt(0.18f, 0.08f * static_cast<float>(sign));
        kick->Start(std::any(2 * sign));
        RunUntil(Kick::kShift, ready);

        const BodyState drawnUp = BodyState(ready).Joint(roll, -10.0f * static_cast<float>(sign)).Joint(knee, -105.0f);
        // With the roll out and the knee drawn up, the alternative kick moves from the shift into
        // the wind-up in one cycle, and that cycle's command already holds the wind-up pose.
        std::string command = Cycle(*kick, drawnUp);
        ASSERT_EQ(Kick::kWindUp, kick->GetPhase());
        for (const LegTarget& t : windUp)
        {
            ExpectDrivenTo(command, drawnUp, t, sign);
        }

        // Moving the ankle to -31 ends the wind-up, and the same cycle commands the swing pose.
        const BodyState wound = BodyState(drawnUp).Joint(ankle, -31.0f);
        command = Cycle(*kick, wound);
        ASSERT_EQ(Kick::kAlternativeSwing, kick->GetPhase());
        for (const LegTarget& t : swing)
        {
            ExpectDrivenTo(command, wound, t, sign);
        }
    }
}

TEST_F(KickTest, AlternativeRetractHoldsPitchJointsWhileTheRollIsOut)
{
    kick->Start(std::any(2));
    RunUntil(Kick::kShift, Ready());
    // This one body meets the wind-up, swing and retract conditions at once, so a single cycle
    // carries the kick from the shift all the way to the retract.
    Cycle(*kick, Ready().Joint(13, -10.0f).Joint(18, -105.0f).Joint(20, -31.0f).Joint(14, 25.0f));
    ASSERT_EQ(Kick::kRetract, kick->GetPhase());

    // With joint 14 at 3 the pitch commands stay at exactly 0; with it at -3 they move, rle3
    // forward.
    const std::string held = Cycle(*kick, Ready().Joint(14, 3.0f));
    for (const char* joint : {"rle3", "rle4", "rle5"})
    {
        EXPECT_EQ(0.0f, CommandedVelocity(held, joint)) << joint;
    }
    const std::string moving = Cycle(*kick, Ready().Joint(14, -3.0f));
    EXPECT_GT(CommandedVelocity(moving, "rle3"), 0.0f);
}

TEST_F(KickTest, ParameterThatIsNoIntFinishesTheKickStandingStill)
{
    // 1.0f is a float, not the int that Start casts to. An error is logged, the kick is finished
    // at once, the phase stays at kWait and no joint moves.
    kick->Start(std::any(1.0f));
    EXPECT_EQ("ERROR:  (Kick) bad_any_cast!\n", TakeErrors());
    EXPECT_TRUE(kick->IsFinished()) << "the next decision takes over";
    const std::string command = Cycle(*kick, Ready());
    EXPECT_EQ(Kick::kWait, kick->GetPhase());
    EXPECT_TRUE(CommandsNoMotion(command)) << command;
}

TEST_F(KickTest, PhaseHeldTooLongMovesOn)
{
    struct Stuck
    {
        const char* name;
        int phase;
        BodyState body;
        int next;
    };
    // hips that never roll out; a swing that never gets past 89 degrees
    const Stuck cases[] = {{"shift", Kick::kShift, Ready(), Kick::kRecover},
                           {"swing", Kick::kSwing, Ready().Joint(18, -105.0f), Kick::kRetract}};
    for (const Stuck& c : cases)
    {
        SCOPED_TRACE(c.name);
        kick->Start(std::any(1));
        RunUntil(Kick::kShift, Ready());
        if (c.phase == Kick::kSwing)
        {
            Cycle(*kick, Ready().Joint(13, -10.0f).Joint(18, -105.0f));
        }
        ASSERT_EQ(c.phase, kick->GetPhase());
        // the cycle that entered the phase counts 0
        for (int i = 0; i <= Kick::kPhaseCycleLimit; ++i)
        {
            // kPhaseCycleLimit + 1 cycles after entry leave the phase in place. The next cycle
            // passes the limit, moves to the fallback phase and logs "held too long".
            Cycle(*kick, c.body);
        }
        EXPECT_EQ(c.phase, kick->GetPhase());
        Cycle(*kick, c.body);
        EXPECT_EQ(c.next, kick->GetPhase());
        EXPECT_THAT(TakeErrors(), testing::HasSubstr("held too long"));
    }

    // calm enough to start, never calm enough to finish
    BodyState restless = BodyState::Standing().BallAt(0.18f, 0.3f);
    restless.gyro = salt::Vector3f(0.6f, 0.0f, 0.0f);
    kick->Start(std::any(1));
    Cycle(*kick, restless);
    ASSERT_EQ(Kick::kRecover, kick->GetPhase());
    ASSERT_FALSE(kick->IsFinished());
    for (int i = 0; i <= Kick::kPhaseCycleLimit + 1 && !kick->IsFinished(); ++i)
    {
        Cycle(*kick, restless);
    }
    EXPECT_TRUE(kick->IsFinished()) << "a body that never calms ends the kick at the limit";
}

// A kick once started is not cut short: only the phase conditions end it.
TEST_F(KickTest, StopRequestDoesNotShortenTheKick)
{
    BodyState shaking = Ready();
    shaking.gyro = salt::Vector3f(5.0f, 0.0f, 0.0f);
    // The stop is requested before Start, and Start leaves the request set.
    kick->RequestStop();
    kick->Start(std::any(1));
    EXPECT_TRUE(kick->IsStopRequested()) << "only the walk to a target clears the request";
    RunUntil(Kick::kShift, Ready());
    Cycle(*kick, Ready().Joint(13, -10.0f).Joint(18, -105.0f));
    EXPECT_EQ(Kick::kSwing, kick->GetPhase());
    Cycle(*kick, Ready().Joint(16, 90.0f));
    // This body meets the retract's exit, so the kick reaches the recover. Ten shaking cycles
    // there leave it unfinished, and the first calm Ready body finishes it.
    Cycle(*kick, shaking.Joint(14, -13.0f).Joint(16, 56.0f));
    ASSERT_EQ(Kick::kRecover, kick->GetPhase());
    for (int i = 0; i < 10; ++i)
    {
        Cycle(*kick, shaking);
    }
    EXPECT_FALSE(kick->IsFinished()) << "the kick waits for the calm";
    Cycle(*kick, Ready());
    EXPECT_TRUE(kick->IsFinished());
}
} // namespace
