#ifndef TESTS_TOOLS_TESTSERVER_SERVEDGAME_H
#define TESTS_TOOLS_TESTSERVER_SERVEDGAME_H

#include "ScriptedAgent.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/** A scripted agent with what it received and what it will answer. */
struct Player
{
    explicit Player(std::uint16_t port) : link(port) {}

    ScriptedAgent link;
    std::vector<std::string> received;
    /** The answers to the next perceptions, in order; "(syn)" once it runs out. */
    std::deque<std::string> script;
    /** Stops answering (but stays connected). */
    bool silent = false;
};

/** The robot in the ground-truth log. */
struct LoggedRobot
{
    std::string team;
    std::string side;
    int unum = 0;
    float x = 0;
    float y = 0;
    float z = 0;
    float heading = 0;
};

/** A test server on free ports and the players of a test. */
class ServedGame : public ::testing::Test
{
protected:
    void Start(std::vector<std::string> options);

    /** A player that connects, sends the robot scene and then answers its first perception with init. */
    Player& Join(std::uint16_t port, const std::string& init);

    /** Serves every player, each perception answered at once, until player has
     *  received count more messages; false when that did not happen in time
     *  or its connection closed first. */
    bool Play(Player& player, int count);

    /** Sends command to the control port and waits until the server has carried it out. */
    void Control(const std::string& command);

    /** The number and side of the one GS that carries them, "-" when none did. */
    static std::string Entry(const Player& player);
    static std::string PlayMode(const std::string& perception);
    static std::optional<float> Hinge(const std::string& perception, const std::string& name);
    static float Time(const std::string& perception);

    /** The robots of the last cycle in the ground-truth log, by side and unum
     *  ("left 1"), those without a team by connection ("id 3"). */
    std::map<std::string, LoggedRobot> LastLoggedRobots() const;

    std::string logFile;
    std::unique_ptr<ServerProcess> server;
    std::vector<std::unique_ptr<Player>> players;
};

#endif
