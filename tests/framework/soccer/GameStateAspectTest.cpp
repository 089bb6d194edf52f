/*
 * Tests GameStateAspect through the fixture's gameState, gameControl and simulation. It covers how
 * agents are entered with a number and team, team limits and reuse of numbers, the game clock by
 * play mode, goal counting and play-mode names. Agents are connected on demand by Agent(id), so
 * any id can be entered without prior setup.
 */
#include "SoccerFixture.h"

#include <gtest/gtest.h>

namespace
{

using oxygen::GameStateAspect;

class GameStateAspectTest : public SoccerFixture
{
protected:
    // Connects the id on first use and returns the same aspect afterwards. EXPECT is used because
    // ASSERT cannot appear in a function that returns a value.
    std::shared_ptr<oxygen::AgentAspect> Agent(int id)
    {
        if (!gameControl->GetAgentAspect(id))
        {
            EXPECT_TRUE(gameControl->AgentConnect(id));
        }
        return gameControl->GetAgentAspect(id);
    }

    /** "left 3" for an agent entered as number 3 of the left team, "-" before it is entered. */
    std::string Entry(int id)
    {
        const auto info = gameState->GetAgentInfo(*Agent(id));
        // GetAgentInfo yields nothing until the agent is entered, which gives "-".
        return info ? GameStateAspect::GetSideName(info->side) + " " + std::to_string(info->unum) : "-";
    }
};

TEST_F(GameStateAspectTest, EntersAgentsAsTheServersInitDoes)
{
    struct Case
    {
        int id;
        int unum;
        const char* team;
        bool accepted;
        const char* entry;
    };
    // Rows run in order and depend on earlier ones. For example, agent 11 asks for 0 and gets left
    // 3, because 1, 2 and 5 are taken. Agent 1's second entry is refused but keeps "left 1".
    const std::vector<Case> cases = {
        {1, 0, "A", true, "left 1"},     // first team name: left; 0 takes the lowest free number
        {2, 0, "A", true, "left 2"},
        {3, 5, "A", true, "left 5"},
        {4, 5, "A", false, "-"},         // taken
        {5, 0, "B", true, "right 1"},    // second team name: right
        {6, 5, "B", true, "right 5"},    // numbers are per team
        {7, 0, "C", false, "-"},         // a third team is refused
        {8, 12, "A", false, "-"},        // out of range
        {9, -1, "A", false, "-"},
        {10, 0, "", false, "-"},         // no team name
        {1, 0, "A", false, "left 1"},    // entered already
        {11, 0, "A", true, "left 3"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(gameState->InsertAgent(Agent(c.id), c.unum, c.team), c.accepted) << "agent " << c.id;
        EXPECT_EQ(Entry(c.id), c.entry) << "agent " << c.id;
    }
    // Left holds agents 1, 2, 3 and 11 = 4; right holds agents 5 and 6 = 2.
    EXPECT_EQ(gameState->GetTeamSize(oxygen::TI_LEFT), 4);
    EXPECT_EQ(gameState->GetTeamSize(oxygen::TI_RIGHT), 2);
}

TEST_F(GameStateAspectTest, FullTeamRefusesMoreAndALeavingAgentReturnsItsNumber)
{
    // Asking for 0 each time takes numbers 1 to kMaxUnum in turn, so the team ends up full.
    for (int id = 1; id <= GameStateAspect::kMaxUnum; ++id)
    {
        ASSERT_TRUE(gameState->InsertAgent(Agent(id), 0, kTeam));
    }
    EXPECT_FALSE(gameState->InsertAgent(Agent(12), 0, kTeam));

    // Agent 4 holds number 4; once it disappears, the team shrinks by one and 4 becomes the lowest
    // free number, which agent 12 receives.
    ASSERT_TRUE(gameControl->AgentDisappear(4));
    EXPECT_EQ(gameState->GetTeamSize(oxygen::TI_LEFT), GameStateAspect::kMaxUnum - 1);
    EXPECT_TRUE(gameState->InsertAgent(Agent(12), 0, kTeam));
    EXPECT_EQ(Entry(12), "left 4");
}

TEST_F(GameStateAspectTest, GameTimeStandsStillBeforeKickOffAndRunsOtherwise)
{
    // Before kick-off, cycles pass but the game clock stays at 0.
    for (int i = 0; i < 10; ++i)
    {
        simulation->Cycle();
    }
    EXPECT_FLOAT_EQ(gameState->GetTime(), 0.0f);
    gameState->SetPlayMode(oxygen::PM_PLAY_ON);
    for (int i = 0; i < 10; ++i)
    {
        simulation->Cycle();
    }
    // Ten cycles of 0.02 s give 0.2 s, checked with a tolerance for float accumulation.
    EXPECT_NEAR(gameState->GetTime(), 0.2f, 1e-4f);
    gameState->SetPlayMode(oxygen::PM_BEFORE_KICK_OFF);
    simulation->Cycle();
    // Switching back to before kick-off freezes the clock at its value.
    EXPECT_NEAR(gameState->GetTime(), 0.2f, 1e-4f);
}

TEST_F(GameStateAspectTest, GoalsCountPerSide)
{
    gameState->AddGoal(oxygen::TI_LEFT);
    gameState->AddGoal(oxygen::TI_RIGHT);
    gameState->AddGoal(oxygen::TI_LEFT);
    // A goal for no team is counted for neither side.
    gameState->AddGoal(oxygen::TI_NONE);
    EXPECT_EQ(gameState->GetScore(oxygen::TI_LEFT), 2);
    EXPECT_EQ(gameState->GetScore(oxygen::TI_RIGHT), 1);
}

TEST_F(GameStateAspectTest, PlayModesAreNamedAsTheServerWritesThem)
{
    EXPECT_EQ(gameState->GetPlayMode(), oxygen::PM_BEFORE_KICK_OFF);
    // The names mix capitalisation exactly as the server writes them; PM_COUNT, past the last
    // mode, is named "unknown".
    EXPECT_EQ(GameStateAspect::GetPlayModeName(oxygen::PM_BEFORE_KICK_OFF), "BeforeKickOff");
    EXPECT_EQ(GameStateAspect::GetPlayModeName(oxygen::PM_KICK_OFF_LEFT), "KickOff_Left");
    EXPECT_EQ(GameStateAspect::GetPlayModeName(oxygen::PM_CORNER_KICK_LEFT), "corner_kick_left");
    EXPECT_EQ(GameStateAspect::GetPlayModeName(oxygen::PM_GAME_OVER), "GameOver");
    EXPECT_EQ(GameStateAspect::GetPlayModeName(oxygen::PM_GOAL_RIGHT), "Goal_Right");
    EXPECT_EQ(GameStateAspect::GetPlayModeName(oxygen::PM_PASS_RIGHT), "pass_right");
    EXPECT_EQ(GameStateAspect::GetPlayModeName(oxygen::PM_COUNT), "unknown");
}

} // namespace
