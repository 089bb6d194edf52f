#ifndef AGENT_WORLDMODELTYPES_H
#define AGENT_WORLDMODELTYPES_H

#include "salt/Vector3f.h"

// Ids and records of the world model that the decision and motion code shares.

/** Hinge joints, numbered as the perceptors are named ("hj1" is 2, "hj2" is 1);
 *  from 3 on odd ids are left joints and even ids right joints. */
enum JointId
{
    JID_HJ2 = 1,
    JID_HJ1 = 2,
    JID_LAJ1 = 3,
    JID_RAJ1 = 4,
    JID_LAJ2 = 5,
    JID_RAJ2 = 6,
    JID_LAJ3 = 7,
    JID_RAJ3 = 8,
    JID_LAJ4 = 9,
    JID_RAJ4 = 10,
    JID_LLJ1 = 11,
    JID_RLJ1 = 12,
    JID_LLJ2 = 13,
    JID_RLJ2 = 14,
    JID_LLJ3 = 15,
    JID_RLJ3 = 16,
    JID_LLJ4 = 17,
    JID_RLJ4 = 18,
    JID_LLJ5 = 19,
    JID_RLJ5 = 20,
    JID_LLJ6 = 21,
    JID_RLJ6 = 22
};

/** Body parts of the robot; 8 and 9 lie between the upper and the lower arms. */
enum RobotPartId
{
    RPI_HEAD = 1,
    RPI_NECK = 2,
    RPI_BODY = 3,
    RPI_LSHOULDER = 4,
    RPI_RSHOULDER = 5,
    RPI_LUPPERARM = 6,
    RPI_RUPPERARM = 7,
    RPI_LELBOW = 8,
    RPI_RELBOW = 9,
    RPI_LLOWERARM = 10,
    RPI_RLOWERARM = 11,
    RPI_LHIP1 = 12,
    RPI_RHIP1 = 13,
    RPI_LHIP2 = 14,
    RPI_RHIP2 = 15,
    RPI_LTHIGH = 16,
    RPI_RTHIGH = 17,
    RPI_LSHANK = 18,
    RPI_RSHANK = 19,
    RPI_LANKLE = 20,
    RPI_RANKLE = 21,
    RPI_LFOOT = 22,
    RPI_RFOOT = 23
};

constexpr int kFirstRobotPart = RPI_HEAD;
constexpr int kLastRobotPart = RPI_RFOOT;

inline bool IsRobotPart(int part)
{
    return part >= kFirstRobotPart && part <= kLastRobotPart;
}

/** Tracked objects. The player ids that follow the first teammate depend on the
 *  build's object-name table, so they are looked up by name ("OPPONENT1" ...). */
enum VisionObject
{
    VO_F1L = 0,
    VO_F1R = 1,
    VO_F2L = 2,
    VO_F2R = 3,
    VO_G1L = 4,
    VO_G1R = 5,
    VO_G2L = 6,
    VO_G2R = 7,
    VO_BALL = 8,
    VO_TEAMMATE1 = 9
};

/** Play modes, numbered as the soccer server numbers them, then "unknown". */
enum PlayMode
{
    PM_BEFORE_KICK_OFF = 0,
    PM_KICK_OFF_LEFT = 1,
    PM_KICK_OFF_RIGHT = 2,
    PM_PLAY_ON = 3,
    PM_KICK_IN_LEFT = 4,
    PM_KICK_IN_RIGHT = 5,
    PM_CORNER_KICK_LEFT = 6,
    PM_CORNER_KICK_RIGHT = 7,
    PM_GOAL_KICK_LEFT = 8,
    PM_GOAL_KICK_RIGHT = 9,
    PM_OFFSIDE_LEFT = 10,
    PM_OFFSIDE_RIGHT = 11,
    PM_GAME_OVER = 12,
    PM_GOAL_LEFT = 13,
    PM_GOAL_RIGHT = 14,
    PM_FREE_KICK_LEFT = 15,
    PM_FREE_KICK_RIGHT = 16,
    PM_UNKNOWN = 17
};

/** The side of the field the agent plays on. */
enum TeamIndex
{
    TI_NONE = 0,
    TI_LEFT = 1,
    TI_RIGHT = 2
};

/** The distance vision gives an object that was not seen in this cycle. */
constexpr double kUnseenDistance = -1000.0;

/** The entry of a teammate or an opponent not seen in this cycle in the player lists. */
inline const salt::Vector3f kUnseenPlayer(0.0f, 0.0f, -1.0f);

/** Whether a player-list entry holds a position seen in this cycle. */
inline bool IsSeenPlayer(const salt::Vector3f& entry)
{
    return entry.z() >= 0.0f;
}

/** What vision reports about one object; angles in degrees, positions in metres. */
struct VisionSense
{
    double distance = kUnseenDistance;
    double theta = kUnseenDistance;
    double phi = kUnseenDistance;
    /** in the agent's frame */
    salt::Vector3f local;
    /** in the field frame */
    salt::Vector3f global;

    bool IsSeen() const { return distance >= 0.0; }
};

/** One hinge joint; the rate is never measured and stays 0. */
struct JointSense
{
    float angle = 0.0f;
    float rate = 0.0f;
};

/** One universal joint; the rates are never measured and stay 0. */
struct UniversalJointSense
{
    float angle1 = 0.0f;
    float angle2 = 0.0f;
    float rate1 = 0.0f;
    float rate2 = 0.0f;
};

/** A joint's geometry from the robot in its initial pose. */
struct JointAnchor
{
    /** the anchor relative to the parent part's position, parent frame */
    salt::Vector3f parentOffset;
    /** the child part's position relative to the anchor, child frame */
    salt::Vector3f childOffset;
};

#endif // AGENT_WORLDMODELTYPES_H
