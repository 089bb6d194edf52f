#ifndef AGENT_TACTICRULES_H
#define AGENT_TACTICRULES_H

// The measures and the decision builders shared by the source files of Tactic;
// not for use outside them.

#include "agent/TacticDecision.h"
#include "salt/Vector2f.h"
#include "skill/WalkToParam.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"

namespace tactic
{
constexpr int kTeamSize = 3;
constexpr int kGoalieUnum = 1;
constexpr float kHalfTurn = 180.0f;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

/** Ranking keys of unseen teammates step by this: beyond any distance on the field. */
constexpr float kUnseenRankStep = 1000.0f;
/** A distance that no real one reaches. */
constexpr float kNoDistance = 1000.0f;

// where the ball must lie for a kick, in the agent's frame (ahead, right)
constexpr float kFootOffset = 0.055f;
constexpr float kKickableNear = 0.08f;
constexpr float kKickableFar = 0.18f;
constexpr float kKickableSideError = 0.03f;
constexpr float kAheadFar = 0.2f;
constexpr float kAheadSideError = 0.04f;
/** Heading errors below these allow the kick toward the aim and the side kicks. */
constexpr float kKickHeadingError = 4.0f;
constexpr float kFacingGoalError = 5.0f;
/** An aim point shorter than this is none. */
constexpr float kNoAim = 0.0001f;

// Field zones for the left side (the right side mirrors x), written for a 12 x 8
// field: the decisions carry them to the field in play through the world model's
// FieldScale.
constexpr float kNearGoalX = 3.0f;
constexpr float kDeepInOpponentHalf = 4.0f;
constexpr float kAttackZoneX = 2.7f;
constexpr float kGoalieBoxX = 4.0f;
constexpr float kGoalieBoxHalfWidth = 1.35f;
/** Beyond this |y| the ball is near a touch line and the supporter takes the inner side. */
constexpr float kSupportTouchLine = 2.5f;

/** Wide of the posts, just inside them on the written goal (1.4 m wide); carried to
 *  the goal in play by the field scale. */
constexpr float kWideOfPosts = 0.69f;

/** The lane in front of the ball that opponents must leave free for a dribble. */
constexpr float kPathLength = 2.0f;
constexpr float kPathWidth = 0.22f;

/** Walks behind the ball end this far from its stop point. */
constexpr float kBehindBall = 0.2f;
/** How far beside the line to the target the walk behind the ball ends. */
constexpr float kKickLineOffset = 0.055f;
constexpr float kDribbleLineOffset = 0.051f;

/** A player that must not touch the ball keeps this far (m) from it. */
constexpr float kKeepOffBall = 0.8f;

/** Supporters and side passes go this far to either side of the ball. */
constexpr float kBesideBall = 1.3f;
/** A side pass needs its receiver this close to the point beside the ball. */
constexpr float kSidePassReach = 2.0f;

/** Places in the team frame written for a 12 x 8 field, as the zones. */
const salt::Vector2f kFallBackPoint(-2.7f, 0.0f);
constexpr float kKickOffSupportX = -1.9f;

// "kick" parameters: the sign chooses the leg, magnitude 2 the sideways kick
constexpr int kKickRight = 1;
constexpr int kSideKick = 2;

// "walkto" approach modes
constexpr int kWalkStop = 0;
constexpr int kWalkKeepApproaching = 1;
constexpr int kWalkDribble = 2;

inline float Wrap(float degrees)
{
    return static_cast<float>(NormalizeAngle(degrees));
}

inline TacticDecision Walk(float x, float y, float heading, int mode)
{
    return TacticDecision(WalkToActionName, WalkToParam{x, y, heading, mode});
}

inline TacticDecision Walk(const salt::Vector2f& target, float heading, int mode)
{
    return Walk(target.x(), target.y(), heading, mode);
}

inline TacticDecision Kick(int kick)
{
    return TacticDecision(KickActionName, kick);
}

inline TacticDecision Block(float offset)
{
    return TacticDecision(BlockActionName, offset);
}
} // namespace tactic

#endif // AGENT_TACTICRULES_H
