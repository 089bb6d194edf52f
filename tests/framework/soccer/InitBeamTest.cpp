/*
 * Tests init and beam commands on a simulated robot through SoccerFixture. Act sends a command for
 * an agent, Cycle steps and returns the perception, and Torso and Forward report the torso's
 * position and heading. SetUp connects player kId at (0, −1, 1.5) before every test, so that spot
 * is where a refused command must leave the robot. The tests cover the GS predicate's content,
 * team start positions, refused inits, and beams in the team's frame with clamping. They also
 * cover play-mode gating, optional placement noise, keeping rotations orthonormal over repeated
 * beams, and ignoring malformed beams.
 */
#include "SoccerFixture.h"

#include "support/SaltMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using salt::Vector3f;

// Distance tolerance in metres for positions and direction vectors.
constexpr float kTolerance = 1e-4f;

class InitBeamTest : public SoccerFixture
{
protected:
    void SetUp() override
    {
        SoccerFixture::SetUp();
        // The fixture's setup must run first; then the robot is placed off the field's start spots
        // so moves are visible.
        ConnectPlayer(kId, Vector3f(0, -1, 1.5f));
    }

    // Returns only the GS predicate as text, or "" when the perception has none.
    std::string GameStateText(const oxygen::PredicateList& perception)
    {
        const oxygen::Predicate* gs = Find(perception, "GS");
        if (!gs)
        {
            return "";
        }
        oxygen::PredicateList one;
        // Copies the name and parameters into a one-predicate list so the parser serialises GS
        // alone.
        one.AddPredicate(gs->GetName()).GetParameters() = gs->GetParameters();
        return parser->Generate(one);
    }
};

TEST_F(InitBeamTest, GameStateCarriesNumberAndSideOnceAfterInit)
{
    // The number and side appear only in the perception right after init; the cycles before and
    // after leave them out.
    EXPECT_EQ(GameStateText(*Cycle()), "(GS (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))");
    EXPECT_EQ(GameStateText(*Cycle("(init (unum 0)(teamname Zarvon3D))")),
              "(GS (unum 1) (team left) (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))");
    EXPECT_EQ(GameStateText(*Cycle()), "(GS (sl 0) (sr 0) (t 0.00) (pm BeforeKickOff))");
}

TEST_F(InitBeamTest, InitPutsTheRobotAtItsTeamsStartFacingTheOpponentGoal)
{
    auto head = Get<oxygen::Transform>("/usr/scene/AgentAspect1/spacenao/head");
    // Measured before init to check that init moves the whole robot without changing the head's
    // offset from the torso.
    const Vector3f headOffset = head->GetWorldTransform().Pos() - Torso()->GetPosition();

    Act("(init (teamname Zarvon3D)(unum 7))");
    // The left team's number 7 starts at (−14.2, 9.2, 0.4) facing +x.
    EXPECT_THAT(Torso()->GetPosition(), VectorNear(Vector3f(-14.2f, 9.2f, 0.4f), kTolerance));
    EXPECT_THAT(Forward(), VectorNear(Vector3f(1, 0, 0), kTolerance));
    EXPECT_THAT(head->GetWorldTransform().Pos() - Torso()->GetPosition(), VectorNear(headOffset, kTolerance));
    EXPECT_EQ(gameState->GetAgentInfo(*gameControl->GetAgentAspect(kId))->unum, 7);

    ConnectPlayer(2, Vector3f(3, -1, 1.5f));
    Act("(init (unum 0)(teamname Opp))", 2);
    // The second team is mirrored: its first player stands at +14.2 facing −x.
    EXPECT_THAT(Torso(2)->GetPosition(), VectorNear(Vector3f(14.2f, 9.2f, 0.4f), kTolerance));
    EXPECT_THAT(Forward(2), VectorNear(Vector3f(-1, 0, 0), kTolerance));

    ConnectPlayer(3, Vector3f(6, -1, 1.5f));
    Act("(init (unum 0)(teamname Opp))", 3);
    // The same team's next number gets its own start, 1.2 m lower in y.
    EXPECT_THAT(Torso(3)->GetPosition(), VectorNear(Vector3f(14.2f, 8.0f, 0.4f), kTolerance));
}

TEST_F(InitBeamTest, RefusedInitLeavesTheRobotWhereItIs)
{
    // Number 12 is out of range and the second init has no team name, so neither is entered and
    // the robot stays at its connection spot.
    Act("(init (unum 12)(teamname Zarvon3D))");
    Act("(init (unum 1))");
    EXPECT_THAT(Torso()->GetPosition(), VectorNear(Vector3f(0, -1, 1.5f), kTolerance));
    EXPECT_FALSE(gameState->GetAgentInfo(*gameControl->GetAgentAspect(kId)));
}

TEST_F(InitBeamTest, BeamPlacesTheRobotInItsTeamsFrameAtRest)
{
    // no beam before init
    Act("(beam -5 1 0)");
    // A beam before init is ignored.
    EXPECT_THAT(Torso()->GetPosition(), VectorNear(Vector3f(0, -1, 1.5f), kTolerance));

    Act("(init (unum 0)(teamname Zarvon3D))");
    ConnectPlayer(2, Vector3f(3, -1, 1.5f));
    Act("(init (unum 0)(teamname Opp))", 2);
    Run(5);

    struct Case
    {
        int id;
        const char* command;
        Vector3f position;
        Vector3f forward;
    };
    // The torso always lands at height 0.4. (3, 12) is clamped to (0, 10) and (−20, −12) to (−15,
    // −10), keeping the robot on its own half and the field. The right team's frame is turned
    // 180°, so (−5, 1, 0°) becomes (5, −1) facing −x.
    const std::vector<Case> cases = {
        {1, "(beam -5 1 0)", {-5, 1, 0.4f}, {1, 0, 0}},
        {1, "(beam -2.5 -3 90)", {-2.5f, -3, 0.4f}, {0, 1, 0}},
        {1, "(beam 3 12 180)", {0, 10, 0.4f}, {-1, 0, 0}},      // own half and field only
        {1, "(beam -20 -12 -90)", {-15, -10, 0.4f}, {0, -1, 0}},
        {2, "(beam -5 1 0)", {5, -1, 0.4f}, {-1, 0, 0}},         // the right team's frame is turned
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        Act(c.command, c.id);
        EXPECT_THAT(Torso(c.id)->GetPosition(), VectorNear(c.position, kTolerance));
        EXPECT_THAT(Forward(c.id), VectorNear(c.forward, kTolerance));
        auto foot = Get<oxygen::Transform>("/usr/scene/AgentAspect" + std::to_string(c.id) + "/spacenao/lfoot");
        // A beam leaves the body at rest, with zero linear and angular velocity.
        EXPECT_THAT(foot->GetBody()->GetVelocity(), VectorNear(Vector3f(), kTolerance));
        EXPECT_THAT(foot->GetBody()->GetAngularVelocity(), VectorNear(Vector3f(), kTolerance));
    }
}

TEST_F(InitBeamTest, BeamWorksOnlyBeforeKickOffAndAfterGoals)
{
    Act("(init (unum 0)(teamname Zarvon3D))");
    // Each round first beams to (−1, −1) in BeforeKickOff, which the round restores at its end. It
    // then switches mode and beams to (−3, 2), so the final position shows whether the second beam
    // was taken.
    for (const auto& [mode, beams] : std::vector<std::pair<oxygen::EPlayMode, bool>>{
             {oxygen::PM_PLAY_ON, false},
             {oxygen::PM_KICK_OFF_LEFT, false},
             {oxygen::PM_GOAL_LEFT, true},
             {oxygen::PM_GOAL_RIGHT, true},
             {oxygen::PM_BEFORE_KICK_OFF, true}})
    {
        SCOPED_TRACE(oxygen::GameStateAspect::GetPlayModeName(mode));
        Act("(beam -1 -1 0)");
        gameState->SetPlayMode(mode);
        Act("(beam -3 2 0)");
        EXPECT_THAT(Torso()->GetPosition(),
                    VectorNear(beams ? Vector3f(-3, 2, 0.4f) : Vector3f(-1, -1, 0.4f), kTolerance));
        gameState->SetPlayMode(oxygen::PM_BEFORE_KICK_OFF);
    }
}

/** The torso's heading in the field, degrees (0 = along +x). */
float Heading(const Vector3f& forward)
{
    // 57.29578 degrees per radian.
    return std::atan2(forward.y(), forward.x()) * 57.29578f;
}

TEST_F(InitBeamTest, BeamNoiseIsTheServersPlacementErrorWhenTheScriptTurnsItOn)
{
    Act("(init (unum 0)(teamname Zarvon3D))");
    // off unless a script sets it: the same beam lands on the same spot
    Act("(beam -5 1 30)");
    const Vector3f exact = Torso()->GetPosition();
    Act("(beam -5 1 30)");
    EXPECT_EQ(Torso()->GetPosition(), exact);

    // the setting is read when the robot is built
    SetScriptVariable("Soccer.BeamNoise", true);
    ConnectPlayer(2, Vector3f(3, -1, 1.5f));
    Act("(init (unum 0)(teamname Zarvon3D))", 2);
    // The initial bounds lie outside the range that beams near −5 m and 30° produce, so the
    // samples replace them.
    float minX = 0, maxX = -100, minHeading = 100, maxHeading = -100;
    for (int beam = 0; beam < 50; ++beam)
    {
        Act("(beam -5 1 30)", 2);
        const Vector3f pos = Torso(2)->GetPosition();
        const float heading = Heading(Forward(2));
        EXPECT_NEAR(pos.x(), -5.0f, 0.05f);
        EXPECT_NEAR(pos.y(), 1.0f, 0.05f);
        EXPECT_NEAR(pos.z(), 0.4f, kTolerance);
        EXPECT_NEAR(heading, 30.0f, 10.0f);
        minX = std::min(minX, pos.x());
        maxX = std::max(maxX, pos.x());
        minHeading = std::min(minHeading, heading);
        maxHeading = std::max(maxHeading, heading);
    }
    // Across 50 beams, the spread must cover more than 0.05 m of the ±0.05 m range and more than
    // 10° of the ±10° range, so noise is shown to be present and not just tiny.
    EXPECT_GT(maxX - minX, 0.05f) << "spread over most of the +-0.05 m";
    EXPECT_GT(maxHeading - minHeading, 10.0f) << "spread over most of the +-10 degrees";
}

TEST_F(InitBeamTest, BeamsRealisedWithoutAStepBetweenLeaveEveryBodyARotation)
{
    // a server that read an agent's answers late realises them in one cycle; a
    // tilted robot beamed again and again without a step between turned its
    // rotations into matrices that ODE aborts on
    Act("(init (unum 0)(teamname Zarvon3D))");
    // Rotations about X and Y tilt the robot so the beam has to rebuild a non-trivial rotation.
    const salt::Matrix tilt = salt::Matrix::RotationX(0.3f) * salt::Matrix::RotationY(0.2f);
    for (const auto& name : {"body", "head", "lfoot", "rthigh"})
    {
        auto body = Get<oxygen::Transform>("/usr/scene/AgentAspect1/spacenao/" + std::string(name))->GetBody();
        // The tilt is applied to several bodies, so the beams start from rotations that are not
        // upright.
        body->SetRotation(tilt * body->GetRotation());
    }
    for (int beam = 1; beam <= 60; ++beam)
    {
        Act("(beam -5 1 0)");
        const salt::Matrix rotation = Torso()->GetRotation();
        for (int row = 0; row < 3; ++row)
        {
            for (int other = 0; other < 3; ++other)
            {
                const float dot = rotation.Row(row).Dot(rotation.Row(other));
                // The rows must stay orthonormal after every beam: each row dotted with itself
                // gives 1 and with another row gives 0, within 1e-6.
                ASSERT_NEAR(dot, row == other ? 1.0f : 0.0f, 1e-6f) << "beam " << beam << ", rows " << row << other;
            }
        }
    }
    // After the repeated beams the robot is upright, facing +x at the beamed spot.
    EXPECT_THAT(Forward(), VectorNear(Vector3f(1, 0, 0), kTolerance));
    EXPECT_THAT(Torso()->GetPosition(), VectorNear(Vector3f(-5, 1, 0.4f), kTolerance));
}

TEST_F(InitBeamTest, UnreadableBeamIsIgnored)
{
    Act("(init (unum 0)(teamname Zarvon3D))");
    const Vector3f start = Torso()->GetPosition();
    // No arguments, too few, a nan angle and a nested value are each ignored, and the robot stays
    // where it was.
    for (const char* command : {"(beam)", "(beam -3 2)", "(beam -3 2 nan)", "(beam (-3) 2 0)"})
    {
        SCOPED_TRACE(command);
        Act(command);
        EXPECT_THAT(Torso()->GetPosition(), VectorNear(start, kTolerance));
    }
}

} // namespace
