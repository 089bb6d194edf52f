#ifndef TESTSERVER_CYCLERECORD_H
#define TESTSERVER_CYCLERECORD_H

#include "salt/Vector3f.h"

#include <string>
#include <vector>

namespace testserver
{

/** One robot in one cycle, as the ground truth has it. */
struct RobotRecord
{
    /** The server's id of the agent's connection, unique for the whole run. */
    int id = 0;
    /** Empty until the agent's init was accepted. */
    std::string team;
    std::string side;
    int unum = 0;
    salt::Vector3f torso;
    /** Degrees in the field frame, 0 = facing +x, counter-clockwise positive. */
    float heading = 0.0f;
    bool fallen = false;
    bool touchedBall = false;
};

/** The state of the game after one cycle. */
struct CycleRecord
{
    float time = 0.0f;
    float gameTime = 0.0f;
    std::string playMode;
    int scoreLeft = 0;
    int scoreRight = 0;
    salt::Vector3f ballPos;
    salt::Vector3f ballVel;
    std::vector<RobotRecord> robots;
};

} // namespace testserver

#endif
