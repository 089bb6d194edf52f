// The attack-mode decisions: every player plays the ball the same way, the
// goalkeeper included; at a goal kick the three take fixed places.

#include "agent/OppModel.h"
#include "agent/Tactic.h"
#include "agent/TacticRules.h"
#include "agent/worldmodel/WorldModel.h"

#include <cmath>

using namespace tactic;

namespace
{
/** Supporters stand this far behind the ball and this far beside it ... */
constexpr float kAttackSupportBehind = 0.4f;
constexpr float kAttackSupportBeside = 1.2f;
/** ... unless the ball is this near a touch line: then at this y on the far side.
 *  Written for a 12 x 8 field, as the goal-kick places below. */
constexpr float kSupportInnerLimit = 2.4f;
constexpr float kSupportOuterLimit = 4.0f;
constexpr float kSupportWideY = 3.7f;
/** A teammate position this close to the agent's own is the agent's. */
constexpr float kSameTeammate = 0.05f;

/** The three places of a goal kick: where the nearest player waits when the
 *  opponents kick (ball, on the goals' centre line, with what it is tied to), and
 *  the two places of the others. */
struct GoalKickPlaces
{
    bool ownKick;
    salt::Vector2f ball;
    FieldScale::Tie ballTie;
    salt::Vector2f first;
    salt::Vector2f second;
    float heading;
    /** How near a queried teammate position must be to the agent's to be the
     *  agent's; 0: exactly equal. */
    float tolerance;
};

// At the own goal kick the ball lies on the goal-kick spot, where the nearest player
// takes it (the spot is not walked to); without a side the nearest walks to the
// right end's spot. The two odd magnitudes are the single-precision numbers one
// step above 6.1 and 3.5.
constexpr float kSpotX = FieldScale::kWrittenGoalKickX;
const GoalKickPlaces kOwnGoalKickLeft{
    true, {kSpotX, 0.0f}, FieldScale::Tie::GoalLine, {-6.1000004f, 2.0f}, {-4.6f, -2.0f}, 0.0f, kSameTeammate};
const GoalKickPlaces kTheirGoalKickLeft{
    false, {-3.7f, 0.0f}, FieldScale::Tie::Field, {-3.5000002f, 2.0f}, {-4.6f, -2.0f}, kHalfTurn, 0.0f};
const GoalKickPlaces kOwnGoalKickRight{
    true, {-kSpotX, 0.0f}, FieldScale::Tie::GoalLine, {6.1000004f, 2.0f}, {4.6f, -2.0f}, kHalfTurn, 0.0f};
const GoalKickPlaces kTheirGoalKickRight{
    false, {3.7f, 0.0f}, FieldScale::Tie::Field, {3.5000002f, 2.0f}, {4.6f, -2.0f}, 0.0f, 0.0f};
/** Without a known side the right end's places, as at the opponents' kick, facing +x. */
const GoalKickPlaces kUnsidedGoalKickRight{
    false, {-kSpotX, 0.0f}, FieldScale::Tie::GoalLine, {6.1000004f, 2.0f}, {4.6f, -2.0f}, 0.0f, 0.0f};

const GoalKickPlaces& PlacesFor(int playMode, int side)
{
    if (playMode == PM_GOAL_KICK_LEFT)
    {
        return side == TI_LEFT ? kOwnGoalKickLeft : kTheirGoalKickLeft;
    }
    switch (side)
    {
    case TI_RIGHT: return kOwnGoalKickRight;
    case TI_LEFT: return kTheirGoalKickRight;
    default: return kUnsidedGoalKickRight;
    }
}
} // namespace

bool Tactic::IsBallInAttackZone()
{
    const float x = BallNow().x();
    const float zoneX = Field().X(kAttackZoneX);
    return (Side() == TI_LEFT && x > zoneX) || (Side() == TI_RIGHT && x < -zoneX);
}

TacticDecision Tactic::AttackDecision()
{
    RankTeammates();
    if (mRanking.begin()->second != Unum())
    {
        return AttackSupportDecision();
    }
    if (IsBallInAttackZone())
    {
        return KickDecision();
    }
    return IsPathClear(0.0f) ? DribbleDecision() : AttackNearBallDecision();
}

TacticDecision Tactic::AttackNearBallDecision()
{
    if (std::fabs(Wrap(AttackDirection() - MyHeading())) < kFacingGoalError && IsBallAhead())
    {
        const int kick = Opp().ChooseFreeHeading(0.0f);
        return Kick(Side() == TI_RIGHT ? -kick : kick);
    }
    return WalkBehindBall();
}

TacticDecision Tactic::AttackSupportDecision()
{
    const salt::Vector2f stop = BallStop();
    const float heading = Side() == TI_RIGHT ? kHalfTurn : 0.0f;
    const float x = Side() == TI_LEFT ? stop.x() - kAttackSupportBehind : stop.x() + kAttackSupportBehind;
    const float inner = Field().Y(kSupportInnerLimit);
    const float outer = Field().Y(kSupportOuterLimit);
    const float wide = Field().Y(kSupportWideY);
    const bool roomAbove = stop.y() >= -outer && stop.y() < inner;
    const bool roomBelow = stop.y() > -inner && stop.y() <= outer;
    const salt::Vector2f up(x, roomAbove ? stop.y() + kAttackSupportBeside : wide);
    const salt::Vector2f down(x, roomBelow ? stop.y() - kAttackSupportBeside : -wide);

    const salt::Vector2f me = MyPos();
    bool chooseUp = (me - down).Length() > (me - up).Length();
    // the middle and the farthest teammate share the two points: the one nearer
    // to the chosen point keeps it
    const salt::Vector2f middle = Opp().GetMiddleTeammatePos();
    const salt::Vector2f farthest = Opp().GetFarthestTeammatePos();
    const auto chosen = [&] { return chooseUp ? up : down; };
    if ((me - middle).Length() < kSameTeammate && (me - chosen()).Length() >= (farthest - chosen()).Length())
    {
        chooseUp = !chooseUp;
    }
    if ((me - farthest).Length() < kSameTeammate && (me - chosen()).Length() >= (middle - chosen()).Length())
    {
        chooseUp = !chooseUp;
    }
    return Walk(chosen(), heading, kWalkStop);
}

bool Tactic::IsAgentAt(const salt::Vector2f& position, float tolerance)
{
    const salt::Vector2f me = MyPos();
    return tolerance > 0.0f ? (me - position).Length() < tolerance : me == position;
}

TacticDecision Tactic::GoalKickDecision()
{
    const GoalKickPlaces& places = PlacesFor(WM().GetPlayMode(), Side());
    const salt::Vector2f me = MyPos();
    if (IsAgentAt(Opp().GetNearestTeammatePos(), places.tolerance))
    {
        // the nearest player takes the own kick and stands off at theirs
        return places.ownKick ? AttackDecision()
                              : Walk(Field().Place(places.ball, places.ballTie), places.heading, kWalkStop);
    }
    const salt::Vector2f first = Field().Place(places.first);
    const salt::Vector2f other = IsAgentAt(Opp().GetMiddleTeammatePos(), places.tolerance)
                                     ? Opp().GetFarthestTeammatePos()
                                     : Opp().GetMiddleTeammatePos();
    // of the other two, the one nearer to the first place takes it
    const bool otherNearer = (other - first).Length() < (me - first).Length();
    return Walk(otherNearer ? Field().Place(places.second) : first, places.heading, kWalkStop);
}
