#ifndef TESTSERVER_CYCLERECORD_H
#define TESTSERVER_CYCLERECORD_H

#include "salt/Vector3f.h"
#include "soccer/SoccerRuleAspect.h"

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
    /** A beam command of its agent was carried out in this cycle (the play mode may have ignored it). */
    bool beamed = false;
    /** The pairs of its boxes that collided in this cycle, each marked when it was a foul. */
    std::vector<oxygen::SoccerRuleAspect::SelfCollision> selfCollisions;
};

/** What the referee did to the game in one cycle, besides changing its play mode. */
struct RefereeCall
{
    enum class Kind
    {
        /** An indirect free kick against the robot named. */
        FreeKick,
        /** The robot named scored, but the goal does not count. */
        GoalNotCounted,
        /** The robot named was moved from one place to another. */
        Moved
    };

    Kind kind = Kind::Moved;
    /** The rule that made the call, for a person: "double touch", "centre circle", ... */
    std::string reason;
    /** The play mode that a free kick or a goal not counted gave the other team. */
    std::string playMode;
    int id = 0;
    std::string side;
    int unum = 0;
    /** A move's torso places (field frame). */
    salt::Vector3f from;
    salt::Vector3f to;
};

/** The call's name, for the log and a person: "free kick", "goal not counted", "moved". */
inline std::string NameOf(RefereeCall::Kind kind)
{
    switch (kind)
    {
    case RefereeCall::Kind::FreeKick: return "free kick";
    case RefereeCall::Kind::GoalNotCounted: return "goal not counted";
    case RefereeCall::Kind::Moved: break;
    }
    return "moved";
}

/** One line for a person: "free kick, free_kick_right: double touch by left 2". */
inline std::string Describe(const RefereeCall& call)
{
    return NameOf(call.kind) + ", " + call.playMode + ": " + call.reason + " by " + call.side + " " +
           std::to_string(call.unum);
}

/** A body whose physics failed in one cycle: the ball, put back on the centre
 *  spot, or a robot, removed from the game. */
struct PhysicsFailure
{
    /** "ball", or the robot: "left 7", or "agent 3" before its init. */
    std::string body;
    std::string reason;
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
    std::vector<RefereeCall> calls;
    std::vector<PhysicsFailure> physicsFailures;
};

} // namespace testserver

#endif
