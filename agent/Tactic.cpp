/*
 * Turns the world model's state, read afresh on every call, into the agent's next action and its
 * parameter, as Kick, Walk or Block decisions. OnLink must have found the sibling world model and
 * opponent model before any decision runs, since every quantity goes through them.
 * FieldPlayerDecision first rebuilds the teammate ranking with RankTeammates, then picks among
 * kicking, dribbling, going to the ball, supporting and falling back; GoToBallDecision reads that
 * same ranking, so it needs a current one. Only mAimPoint outlives a decision: it holds the kick
 * target while the agent lines up and is cleared once the kick goes off.
 */
#include "agent/Tactic.h"

#include "agent/OppModel.h"
#include "agent/TacticRules.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/Action.h"
#include "utils/AgentPath.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "utils/RequiredLink.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace tactic;

void Tactic::OnLink()
{
    // Both models are found as siblings under the parent, so the parent is checked first.
    REQUIRE_LINK(GetParent());
    mWM = FindSibling<WorldModel>(*this, WorldModelNodeName);
    REQUIRE_LINK(mWM);
    mOppModel = FindSibling<OppModel>(*this, OppModelNodeName);
    REQUIRE_LINK(mOppModel);
}

void Tactic::OnUnlink()
{
    // the opponent model stays until destruction
    mWM.reset();
}

WorldModel& Tactic::WM()
{
    // mWM is reset by OnUnlink, so a decision asked for after unlinking stops here rather than
    // reading a null pointer.
    REQUIRE_LINK(mWM);
    return *mWM;
}

const FieldScale& Tactic::Field()
{
    return WM().GetFieldScale();
}

OppModel& Tactic::Opp()
{
    REQUIRE_LINK(mOppModel);
    return *mOppModel;
}

// --- quantities ---

salt::Vector2f Tactic::BallStop()
{
    return WM().GetBallStopPos();
}

salt::Vector2f Tactic::BallNow()
{
    return XYOf(WM().GetBallPos(0));
}

salt::Vector2f Tactic::MyPos()
{
    return WM().GetMyPos();
}

float Tactic::MyHeading()
{
    return AgentHeading(WM());
}

float Tactic::AttackDirection()
{
    return WM().AdjustAngleBySide(0.0f);
}

int Tactic::Side()
{
    return WM().GetTeamIndex();
}

int Tactic::Unum()
{
    return WM().GetUnum();
}

salt::Vector3f Tactic::Teammate(int unum)
{
    const auto& teammates = WM().GetTeammatePositions();
    // A unum of 0 or below wraps to a huge unsigned index and, like one beyond the list, answers
    // kUnseenPlayer.
    const auto index = static_cast<std::size_t>(unum - 1);
    return index < teammates.size() ? teammates[index] : kUnseenPlayer;
}

salt::Vector2f Tactic::BallInMyFrame()
{
    return ToHeadingFrame2D(BallNow() - MyPos(), MyHeading());
}

// --- ranking and predicates ---

void Tactic::RankTeammates()
{
    // The map is keyed by distance, so entries from the previous cycle would otherwise linger
    // under their old keys.
    mRanking.clear();
    const salt::Vector2f stop = BallStop();
    for (int unum = 1; unum <= kTeamSize; ++unum)
    {
        const salt::Vector3f teammate = Teammate(unum);
        // Unseen teammates get keys from their uniform numbers, which keeps them in a fixed order
        // among themselves.
        const float key =
            IsSeenPlayer(teammate) ? (XYOf(teammate) - stop).Length() : static_cast<float>(unum) * kUnseenRankStep;
        // an equal key is taken over by the later, higher number
        mRanking[key] = unum;
    }
}

bool Tactic::IsBallKickable(Foot& foot)
{
    const salt::Vector2f ball = BallInMyFrame();
    const float ahead = ball.x();
    const float right = ball.y();
    float error = 0.0f;
    // Chooses the foot nearer to the ball's sideways offset; a ball at right == -kFootOffset gives
    // Left with error 0, and a ball dead centre (right 0) ties and goes to Right.
    if (std::fabs(right - kFootOffset) > std::fabs(right + kFootOffset))
    {
        foot = Foot::Left;
        error = right + kFootOffset;
    }
    else
    {
        foot = Foot::Right;
        error = right - kFootOffset;
    }
    // error is the ball's sideways distance from the chosen foot, so the side test is made against
    // that foot, not against the agent's centre.
    return ahead > kKickableNear && ahead < kKickableFar && std::fabs(error) < kKickableSideError;
}

bool Tactic::IsBallAhead()
{
    const salt::Vector2f ball = BallInMyFrame();
    return ball.x() > 0.0f && ball.x() < kAheadFar && std::fabs(ball.y()) < kAheadSideError;
}

bool Tactic::IsBallWideNearGoal()
{
    const salt::Vector2f ball = BallNow();
    const float nearGoalX = Field().X(kNearGoalX);
    // The left team attacks toward +x and the right toward -x; any other side index is never near
    // the goal.
    const bool nearGoal = (Side() == TI_LEFT && ball.x() > nearGoalX) || (Side() == TI_RIGHT && ball.x() < -nearGoalX);
    return nearGoal && std::fabs(ball.y()) > Field().ByGoal(kWideOfPosts);
}

bool Tactic::IsPathClear(float angle)
{
    const salt::Vector2f stop = BallStop();
    const float deepX = Field().X(kDeepInOpponentHalf);
    // Deep in the opponents' half the lane counts as clear without looking at any opponent.
    if ((Side() == TI_LEFT && stop.x() > deepX) || (Side() == TI_RIGHT && stop.x() < -deepX))
    {
        return true;
    }
    // angle is in the team frame; AdjustAngleBySide turns it into the field frame before the
    // lane's far end is placed kPathLength along it.
    const double direction = WM().AdjustAngleBySide(angle) * kDegToRad;
    const salt::Vector2f end =
        stop + salt::Vector2f(static_cast<float>(std::cos(direction)), static_cast<float>(std::sin(direction))) *
                   kPathLength;
    for (const salt::Vector3f& opponent : WM().GetOpponentPositions())
    {
        if (IsSeenPlayer(opponent) && IsNearSegment(XYOf(opponent), stop, end, kPathWidth))
        {
            return false;
        }
    }
    return true;
}

bool Tactic::PlaysBall(const TacticDecision& decision)
{
    // The pointer form of any_cast gives nullptr when the parameter is not a WalkToParam, so only
    // a kick counts then.
    const WalkToParam* walk = std::any_cast<WalkToParam>(&decision.second);
    return decision.first == KickActionName || (walk && walk->mode != kWalkStop);
}

bool Tactic::IsBallInGoalieBox()
{
    const salt::Vector2f ball = BallNow();
    const float boxX = Field().X(kGoalieBoxX);
    const bool inX = (Side() == TI_LEFT && ball.x() < -boxX) || (Side() == TI_RIGHT && ball.x() > boxX);
    return inX && std::fabs(ball.y()) < Field().Y(kGoalieBoxHalfWidth);
}

salt::Vector2f Tactic::BehindBallPoint(float direction, float offset)
{
    const salt::Vector2f stop = BallStop();
    // Rotating the 0.2 m arm by turn puts the point kBehindBall·sin(turn) off the line; with
    // offset 0.2 the turn is 45° and the point lies about 0.14 m beside it.
    const auto turn = static_cast<float>(std::atan2(offset, kBehindBall) * kRadToDeg);
    const auto pointAt = [&](float angle) {
        const double radians = angle * kDegToRad;
        return stop + salt::Vector2f(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))) *
                          kBehindBall;
    };
    const salt::Vector2f first = pointAt(direction - turn);
    const salt::Vector2f second = pointAt(direction + turn);
    const salt::Vector2f me = MyPos();
    // Equally near points go to second.
    return (me - second).Length() > (me - first).Length() ? first : second;
}

// --- decisions ---

TacticDecision Tactic::FieldPlayerDecision()
{
    RankTeammates();
    auto first = mRanking.begin();
    // A goalkeeper ranked first with the ball in its box is passed over, so the player ranked next
    // acts as the nearest.
    if (first->second == kGoalieUnum && IsBallInGoalieBox())
    {
        // the goalkeeper takes a ball in its box: the next one counts as nearest
        ++first;
    }
    if (first != mRanking.end() && first->second == Unum())
    {
        if (IsBallWideNearGoal())
        {
            return KickDecision();
        }
        return IsPathClear(0.0f) ? DribbleDecision() : GoToBallDecision();
    }
    // second stays at end when first already is, so the test below never dereferences past the
    // map.
    const auto second = first == mRanking.end() ? first : std::next(first);
    // When the player after the nearest is the goalkeeper, every field player that is not nearest
    // supports.
    if (second != mRanking.end() && (second->second == Unum() || second->second == kGoalieUnum))
    {
        return SupportDecision();
    }
    return FallBackDecision();
}

TacticDecision Tactic::KickDecision()
{
    // A zero-length aim means none is chosen; keeping the chosen one holds the target still while
    // the agent walks round the ball.
    if (mAimPoint.Length() < kNoAim)
    {
        mAimPoint = Opp().GetKickTarget();
    }
    const salt::Vector2f stop = BallStop();
    const float toAim = Atan2Deg(mAimPoint - stop);
    Foot foot = Foot::Right;
    // The kick goes off only when the heading is within kKickHeadingError of the aim and the ball
    // lies at a foot.
    if (std::fabs(Wrap(toAim - MyHeading())) < kKickHeadingError && IsBallKickable(foot))
    {
        mAimPoint = salt::Vector2f();
        return Kick(foot == Foot::Right ? kKickRight : -kKickRight);
    }
    // The direction from the aim to the ball puts the walk target on the ball's far side from the
    // aim.
    const salt::Vector2f behind = BehindBallPoint(Atan2Deg(stop - mAimPoint), kKickLineOffset);
    return Walk(behind, toAim, kWalkKeepApproaching);
}

TacticDecision Tactic::GoToBallDecision()
{
    // Without a seen partner up and down stay equal, and equal distances never pass either strict
    // comparison below, so the agent holds its place.
    float up = kNoDistance;
    float down = kNoDistance;
    if (mRanking.size() >= 2)
    {
        // The partner is the second ranking entry, so this relies on RankTeammates having run this
        // cycle.
        const salt::Vector3f partner = Teammate(std::next(mRanking.begin())->second);
        if (IsSeenPlayer(partner))
        {
            const salt::Vector2f stop = BallStop();
            up = (XYOf(partner) - salt::Vector2f(stop.x(), stop.y() + kBesideBall)).Length();
            down = (XYOf(partner) - salt::Vector2f(stop.x(), stop.y() - kBesideBall)).Length();
        }
    }
    const float attack = AttackDirection();
    // The sideways pass needs the agent facing the attack direction with the ball just ahead;
    // otherwise it lines up first.
    if (!(std::fabs(Wrap(attack - MyHeading())) < kFacingGoalError && IsBallAhead()))
    {
        return WalkBehindBall();
    }
    int kick = 0;
    if (down < kSidePassReach && down < up)
    {
        kick = -kSideKick;
    }
    else if (up < kSidePassReach && up < down)
    {
        kick = kSideKick;
    }
    else
    {
        return KickOffDecision();
    }
    // The side kick's sign is mirrored for the right team, which faces -x.
    return Kick(Side() == TI_RIGHT ? -kick : kick);
}

TacticDecision Tactic::WalkBehindBall()
{
    const float attack = AttackDirection();
    // Half a turn from the attack direction points back toward the own goal, so the target lies
    // behind the ball.
    const double back = Wrap(attack + kHalfTurn) * kDegToRad;
    const salt::Vector2f stop = BallStop();
    const salt::Vector2f target =
        stop + salt::Vector2f(static_cast<float>(std::cos(back)), static_cast<float>(std::sin(back))) * kBehindBall;
    return Walk(target, attack, kWalkKeepApproaching);
}

TacticDecision Tactic::DribbleDecision()
{
    const float attack = AttackDirection();
    const salt::Vector2f behind = BehindBallPoint(Wrap(attack + kHalfTurn), kDribbleLineOffset);
    return Walk(behind, attack, kWalkDribble);
}

TacticDecision Tactic::FallBackDecision()
{
    // kFallBackPoint is written for the left team on the 12 x 8 field; it is scaled and then
    // mirrored for the side.
    return Walk(WM().AdjustPos2DBySide(Field().Place(kFallBackPoint)), AttackDirection(), kWalkStop);
}

TacticDecision Tactic::KickOffDecision()
{
    return Walk(MyPos(), MyHeading(), kWalkStop);
}

TacticDecision Tactic::KeepOffBallDecision()
{
    const salt::Vector2f ball = BallNow();
    const salt::Vector2f away = MyPos() - ball;
    // A ball at or beyond kKeepOffBall leaves the agent where it stands.
    if (away.Length() >= kKeepOffBall)
    {
        return KickOffDecision();
    }
    // straight back from the ball; a ball under the agent sends it back along its heading
    const double back = (away.Length() > 0.0f ? Atan2Deg(away) : Wrap(MyHeading() + kHalfTurn)) * kDegToRad;
    const salt::Vector2f target =
        ball + salt::Vector2f(static_cast<float>(std::cos(back)), static_cast<float>(std::sin(back))) * kKeepOffBall;
    return Walk(target, MyHeading(), kWalkStop);
}

salt::Vector3f Tactic::KickOffSupportPos(bool awayFromOpponents)
{
    // The three signs multiply: a left team (-1) with opponents on +y (+1) and awayFromOpponents
    // (+1) gives y = -kBesideBall; without awayFromOpponents it is +kBesideBall.
    const float away = awayFromOpponents ? 1.0f : -1.0f;
    const float side = Side() == TI_LEFT ? -1.0f : 1.0f;
    const float opponents = Opp().OppOnPositiveSide() ? 1.0f : -1.0f;
    return salt::Vector3f(Field().X(kKickOffSupportX), away * side * opponents * kBesideBall, 0.0f);
}

namespace
{
/** The supporter stands this far behind the ball. */
constexpr float kSupportBehind = 0.2f;
/** The goalkeeper guards this far in front of its goal line. */
constexpr float kGuardDepth = 0.3f;
/** Entry points nearer the goal line than this (from the field's end) are for the block. */
constexpr float kBlockDepth = 0.3f + 0.15f;
/** The goalkeeper blocks only while it stands this near the goal's centre line: in
 *  front of the written goal; carried to the goal in play by the field scale. */
constexpr float kBlockReach = 0.7f;
/** An opponent this close to the ball may still play it: no block then. */
constexpr float kOpponentAtBall = 0.3f;
} // namespace

TacticDecision Tactic::SupportBesideBall()
{
    // The largest float puts no limit on x.
    return SupportAt(kSupportBehind, kBesideBall, Field().Y(kSupportTouchLine), std::numeric_limits<float>::max());
}

TacticDecision Tactic::SupportAt(float behind, float beside, float band, float limitX)
{
    const salt::Vector2f stop = BallStop();
    const bool left = Side() == TI_LEFT;
    // The left team stands at lower x than the ball, clamped at -limitX; the right team is
    // mirrored.
    const float x = left ? std::max(stop.x() - behind, -limitX) : std::min(stop.x() + behind, limitX);
    const float heading = left ? 0.0f : kHalfTurn;
    const float up = stop.y() + beside;
    const float down = stop.y() - beside;
    float y = up;
    // With band 2 and the ball at y 3 the supporter takes y 3 - beside, the inner side; below
    // -band it keeps up; inside the band the nearer point wins, ties going to up.
    if (stop.y() > band)
    {
        y = down;
    }
    else if (stop.y() >= -band)
    {
        const salt::Vector2f me = MyPos();
        y = (me - salt::Vector2f(x, up)).Length() > (me - salt::Vector2f(x, down)).Length() ? down : up;
    }
    return Walk(x, y, heading, kWalkStop);
}

std::optional<TacticDecision> Tactic::BlockShot()
{
    const salt::Vector2f entry = XYOf(WM().GetBreakGoalPoint());
    const salt::Vector2f me = MyPos();
    const salt::Vector2f ball = BallNow();
    const salt::Vector3f opponent = Opp().GetOppNearBall();
    const float halfLength = WM().GetFieldLength() * 0.5f;

    // The predicted entry point must lie between the posts and within kBlockDepth of the own end.
    const bool entersGoal = WM().GetGoalWidth() * 0.5f > std::fabs(entry.y());
    const bool nearGoalLine = (Side() == TI_LEFT && -halfLength + kBlockDepth > entry.x()) ||
                              (Side() == TI_RIGHT && entry.x() > halfLength - kBlockDepth);
    const bool freeBall = !IsSeenPlayer(opponent) || (ball - XYOf(opponent)).Length() > kOpponentAtBall;
    if (entersGoal && nearGoalLine && std::fabs(me.y()) < Field().ByGoal(kBlockReach) && freeBall)
    {
        // The block's sideways offset is the entry's distance from the agent in y, its sign
        // mirrored for the right team.
        return Block(Side() == TI_LEFT ? entry.y() - me.y() : me.y() - entry.y());
    }
    return std::nullopt;
}

TacticDecision Tactic::GuardGoal()
{
    const salt::Vector2f goal = WM().GetOppGoalCenter();
    // For an opponents' goal centre at x 6, guard is 0.3 and the target x is -5.7, 0.3 m in front
    // of the own goal line at -6; a centre at x 0 gives x 0.
    const float guard = goal.x() > 0.0f ? kGuardDepth : (goal.x() < 0.0f ? -kGuardDepth : 0.0f);
    return Walk(guard - goal.x(), goal.y(), AttackDirection(), kWalkStop);
}

void Class_Tactic::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
}
