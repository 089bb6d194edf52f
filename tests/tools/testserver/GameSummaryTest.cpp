#include "GameSummary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using testserver::CycleRecord;
using testserver::GameSummary;
using testserver::RobotRecord;

CycleRecord Cycle(float x, bool fallen, bool touched = false)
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
    cycle.robots.push_back(robot);
    return cycle;
}

TEST(GameSummaryTest, CountsFallsTimeLyingDistanceAndTouches)
{
    GameSummary summary(0.02f);
    summary.Add(Cycle(0.0f, false));
    summary.Add(Cycle(0.1f, false, true));
    summary.Add(Cycle(0.2f, true));
    summary.Add(Cycle(0.2f, true));
    summary.Add(Cycle(0.2f, false));
    // a beam is no walk
    summary.Add(Cycle(-5.0f, false));
    summary.Add(Cycle(-4.9f, true, true));

    const auto& robot = summary.GetRobots().at(1);
    EXPECT_EQ(robot.cycles, 7);
    EXPECT_EQ(robot.falls, 2);
    EXPECT_NEAR(robot.timeLying, 0.06f, 1e-5f);
    EXPECT_NEAR(robot.distance, 0.3f, 1e-5f);
    EXPECT_EQ(robot.touches, 2);

    std::ostringstream json;
    summary.WriteJson(json);
    EXPECT_EQ(json.str(), "{\"gameTime\":0.000,\"playMode\":\"PlayOn\",\"goals\":[0,0],\"robots\":[{\"id\":1,"
                          "\"team\":\"Zarvon3D\",\"side\":\"left\",\"unum\":1,\"cycles\":7,\"falls\":2,"
                          "\"timeLying\":0.060,\"distance\":0.300,\"touches\":2}]}");
}

} // namespace
