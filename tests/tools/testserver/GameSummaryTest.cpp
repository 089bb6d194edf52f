/*
 * Tests GameSummary, which adds up per-robot statistics from a sequence of CycleRecords. It is
 * built with a cycle length of 0.02, and each Add folds one cycle's robot states and referee calls
 * into the counters. The tests then read the counters through GetRobots and check the JSON and the
 * printed table built from the same data.
 */
#include "GameSummary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using testserver::CycleRecord;
using testserver::GameSummary;
using testserver::RefereeCall;
using testserver::RobotRecord;

// Builds one PlayOn cycle with a single robot, id 1, whose torso is at (x, 0, 0.38). Only x,
// fallen, contact and self-collisions vary between calls.
CycleRecord Cycle(float x, bool fallen, bool touched = false,
                  std::vector<oxygen::SoccerRuleAspect::SelfCollision> selfCollisions = {})
{
    CycleRecord cycle;
    cycle.playMode = "PlayOn";
    RobotRecord robot;
    robot.id = 1;
    robot.team = "Zarvon3D";
    robot.side = "left";
    robot.unum = 1;
    robot.torso = salt::Vector3f(x, 0, 0.38f);
    robot.fallen = fallen;
    robot.touchedBall = touched;
    robot.selfCollisions = std::move(selfCollisions);
    cycle.robots.push_back(robot);
    return cycle;
}

TEST(GameSummaryTest, CountsFallsTimeLyingDistanceTouchesBeamsMovesFreeKicksSelfCollisionsFoulsAndPhysicsFailures)
{
    // timeLying is the number of fallen cycles times 0.02. Cycles 3, 4, 7, 8 and 9 are fallen,
    // which gives 0.1, and those cycles form two runs, which gives falls 2.
    GameSummary summary(0.02f);
    summary.Add(Cycle(0.0f, false));
    summary.Add(Cycle(0.1f, false, true));
    // two pairs in one cycle: one cycle of self-collision, each pair that froze a joint a foul
    summary.Add(Cycle(0.2f, true, false, {{"rlowerarm", "rthigh", true}, {"llowerarm", "lthigh", true}}));
    summary.Add(Cycle(0.2f, true, false, {{"rlowerarm", "rthigh", false}}));
    summary.Add(Cycle(0.2f, false));
    // a beam is no walk
    CycleRecord beamed = Cycle(-5.0f, false);
    beamed.robots.front().beamed = true;
    summary.Add(beamed);
    summary.Add(Cycle(-4.9f, true, true));

    // the referee moves it twice and gives a free kick against it
    CycleRecord moved = Cycle(-4.9f, true);
    RefereeCall move;
    move.id = 1;
    moved.calls = {move, move};
    summary.Add(moved);
    CycleRecord foul = Cycle(-4.9f, true);
    foul.gameTime = 12.5f;
    RefereeCall freeKick;
    freeKick.kind = RefereeCall::Kind::FreeKick;
    freeKick.reason = "double touch";
    freeKick.playMode = "free_kick_right";
    freeKick.id = 1;
    freeKick.side = "left";
    freeKick.unum = 1;
    foul.calls = {freeKick};
    // and the ball's physics fails in that cycle
    foul.physicsFailures = {{"ball", "a body moves at 150 m/s"}};
    summary.Add(foul);

    // at() throws if no robot with id 1 was recorded.
    const auto& robot = summary.GetRobots().at(1);
    EXPECT_EQ(robot.cycles, 9);
    EXPECT_EQ(robot.falls, 2);
    EXPECT_NEAR(robot.timeLying, 0.1f, 1e-5f);
    EXPECT_NEAR(robot.distance, 0.3f, 1e-5f);
    EXPECT_EQ(robot.touches, 2);
    EXPECT_EQ(robot.beams, 1);
    EXPECT_EQ(robot.moved, 2);
    // Cycles 3 and 4 each hold at least one pair, so there are two self-collision cycles however
    // many pairs each has.
    EXPECT_EQ(robot.selfCollisionCycles, 2);
    EXPECT_EQ(robot.fouls, 2);

    std::ostringstream json;
    summary.WriteJson(json);
    // gameTime is the last cycle's 12.5, written with three decimals. Each free kick and physics
    // failure carries the game time of the cycle it came from.
    EXPECT_EQ(json.str(), "{\"gameTime\":12.500,\"playMode\":\"PlayOn\",\"goals\":[0,0],\"robots\":[{\"id\":1,"
                          "\"team\":\"Zarvon3D\",\"side\":\"left\",\"unum\":1,\"cycles\":9,\"falls\":2,"
                          "\"timeLying\":0.100,\"distance\":0.300,\"touches\":2,\"beams\":1,\"moved\":2,"
                          "\"selfCollisionCycles\":2,\"fouls\":2}],"
                          "\"freeKicks\":[{\"gameTime\":12.500,\"playMode\":\"free_kick_right\",\"reason\":"
                          "\"double touch\",\"side\":\"left\",\"unum\":1}],\"goalsNotCounted\":[],"
                          "\"physicsFailures\":[{\"gameTime\":12.500,\"body\":\"ball\",\"reason\":"
                          "\"a body moves at 150 m/s\"}]}");
    std::ostringstream table;
    summary.Print(table);
    // The table writes the time with two decimals, where the JSON uses three.
    EXPECT_NE(table.str().find("  12.50 s  physics failed: ball, a body moves at 150 m/s\n"), std::string::npos)
        << table.str();
}

TEST(GameSummaryTest, CountsATouchForEachRunOfCyclesInContactWithTheBall)
{
    // one character per cycle: 1 in contact with the ball
    const struct
    {
        std::string contact;
        int touches;
    } cases[] = {{"", 0}, {"0000", 0}, {"1", 1}, {"111111", 1}, {"0110", 1}, {"101", 2}, {"1101110001", 3}};
    for (const auto& row : cases)
    {
        GameSummary summary(0.02f);
        // Every row starts after one cycle without contact, so a leading '1' begins a new run.
        summary.Add(Cycle(0.0f, false));
        for (char contact : row.contact)
        {
            summary.Add(Cycle(0.0f, false, contact == '1'));
        }
        EXPECT_EQ(summary.GetRobots().at(1).touches, row.touches) << row.contact;
    }
}

} // namespace
