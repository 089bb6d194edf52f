#include "Referee.h"

#include "FieldSimulation.h"

#include <algorithm>
#include <cmath>

namespace testserver
{

namespace
{
using oxygen::ETeamIndex;
using oxygen::TI_LEFT;
using oxygen::TI_NONE;
using oxygen::TI_RIGHT;

constexpr float kHalfLength = 15.0f;
constexpr float kHalfWidth = 10.0f;
constexpr float kHalfGoalWidth = 1.05f;
constexpr float kGoalHeight = 0.8f;
/** A goal kick's ball lies this far (m) in front of the goal line, on the goal's
 *  centre line, as the league's server puts it (its GoalKickDist, on every field). */
constexpr float kGoalKickDistance = 1.0f;
constexpr float kBallRadius = FieldSimulation::kBallRadius;
/** Robots this near (m) to a kick-off or set piece are moved away. */
constexpr float kKeepOut = Referee::kFreeKickDistance + Referee::kAgentRadius;
/** Contacts are found once a cycle: the same-kick time holds up to half a cycle more. */
constexpr float kHalfCycle = 0.01f;

const std::string kDoubleTouch = "double touch";
const std::string kKickOffGoal = "kick-off goal";
const std::string kOpponentHalf = "opponents' half";
const std::string kCentreCircle = "centre circle";
const std::string kBallDistance = "ball distance";

ETeamIndex Other(ETeamIndex side)
{
    return side == TI_LEFT ? TI_RIGHT : TI_LEFT;
}

oxygen::EPlayMode ForSide(ETeamIndex side, oxygen::EPlayMode left, oxygen::EPlayMode right)
{
    return side == TI_LEFT ? left : right;
}

float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

/** -1 for the left team, whose goal is at negative x; +1 for the right. */
float OwnGoalSign(ETeamIndex side)
{
    return side == TI_LEFT ? -1.0f : 1.0f;
}

bool IsKickOff(oxygen::EPlayMode mode)
{
    return mode == oxygen::PM_KICK_OFF_LEFT || mode == oxygen::PM_KICK_OFF_RIGHT;
}

/** The side that takes the kick-off or set piece of mode; none for the other modes. */
std::optional<ETeamIndex> SetPieceTaker(oxygen::EPlayMode mode)
{
    switch (mode)
    {
    case oxygen::PM_KICK_OFF_LEFT:
    case oxygen::PM_KICK_IN_LEFT:
    case oxygen::PM_CORNER_KICK_LEFT:
    case oxygen::PM_GOAL_KICK_LEFT:
    case oxygen::PM_FREE_KICK_LEFT:
    case oxygen::PM_DIRECT_FREE_KICK_LEFT:
        return TI_LEFT;
    case oxygen::PM_KICK_OFF_RIGHT:
    case oxygen::PM_KICK_IN_RIGHT:
    case oxygen::PM_CORNER_KICK_RIGHT:
    case oxygen::PM_GOAL_KICK_RIGHT:
    case oxygen::PM_FREE_KICK_RIGHT:
    case oxygen::PM_DIRECT_FREE_KICK_RIGHT:
        return TI_RIGHT;
    default:
        return std::nullopt;
    }
}

float Horizontal(const salt::Vector3f& v)
{
    return std::hypot(v.x(), v.y());
}
} // namespace

Referee::Referee(FieldSimulation& field, float kickOffDelay) : mField(field), mKickOffDelay(kickOffDelay)
{
}

float Referee::GetModeTime() const
{
    return mField.GetTime() - mModeStart;
}

void Referee::SetPlayMode(oxygen::EPlayMode mode)
{
    mField.GetGameState().SetPlayMode(mode);
    mModeStart = mField.GetTime();
    // a new mode is a new start: nobody's earlier kick is watched any more
    mTaker.reset();
    mKickOffTaker.reset();
}

bool Referee::AwaitsKickOff() const
{
    return mKickOffDelay >= 0.0f && mField.GetGameState().GetPlayMode() == oxygen::PM_BEFORE_KICK_OFF;
}

void Referee::KickOff(ETeamIndex side)
{
    mField.PlaceBall(salt::Vector3f(0.0f, 0.0f, kBallRadius));
    mLastTouch = TI_NONE;
    SetPlayMode(ForSide(side, oxygen::PM_KICK_OFF_LEFT, oxygen::PM_KICK_OFF_RIGHT));
}

std::vector<Referee::Player> Referee::FindPlayers(const std::vector<int>& ids) const
{
    std::vector<Player> players;
    for (int id : ids)
    {
        const auto robot = mField.GetRobot(id);
        if (robot && robot->info)
        {
            players.push_back({id, robot->info->side, robot->info->unum, robot->torso});
        }
    }
    return players;
}

void Referee::Update(const std::vector<int>& robots, const std::vector<int>& touchers)
{
    mCalls.clear();
    oxygen::GameStateAspect& gameState = mField.GetGameState();
    // each agent that joins gives the agents started with it the whole delay to join too
    const int entered = gameState.GetTeamSize(TI_LEFT) + gameState.GetTeamSize(TI_RIGHT);
    if (entered > mEntered)
    {
        mLastEntry = mField.GetTime();
    }
    mEntered = entered;
    const std::vector<Player> touches = FindPlayers(touchers);
    if (!touches.empty())
    {
        mLastTouch = touches.back().side;
    }
    switch (gameState.GetPlayMode())
    {
    case oxygen::PM_BEFORE_KICK_OFF:
        HoldBeforeKickOff();
        break;
    case oxygen::PM_GAME_OVER:
        return;
    case oxygen::PM_GOAL_LEFT:
    case oxygen::PM_GOAL_RIGHT:
        if (GetModeTime() >= kGoalPause)
        {
            KickOff(mNextKickOff);
        }
        break;
    default:
        Judge(touches);
        break;
    }
    // in the cycle the mode begins, so that nobody in the way takes the kick
    ClearTheWay(FindPlayers(robots));
}

void Referee::Judge(const std::vector<Player>& touches)
{
    if (CheckHalfTime())
    {
        return;
    }
    WatchKickOffGoal(touches);
    if (CheckDoubleTouch(touches) || CheckGoal() || CheckOut() ||
        mField.GetGameState().GetPlayMode() == oxygen::PM_PLAY_ON)
    {
        return;
    }
    if (!touches.empty())
    {
        TakeSetPiece(touches);
    }
    else if (GetModeTime() >= kDropBallTime)
    {
        SetPlayMode(oxygen::PM_PLAY_ON);
    }
}

void Referee::ClearTheWay(const std::vector<Player>& players)
{
    const oxygen::EPlayMode mode = mField.GetGameState().GetPlayMode();
    if (mode == oxygen::PM_BEFORE_KICK_OFF)
    {
        KeepInOwnHalves(players);
    }
    else if (mode == oxygen::PM_GOAL_LEFT || mode == oxygen::PM_GOAL_RIGHT)
    {
        // the pause leads to the other team's kick-off, and its moves apply already
        ClearForKickOff(players, mNextKickOff);
    }
    else if (const auto taker = SetPieceTaker(mode))
    {
        if (IsKickOff(mode))
        {
            ClearForKickOff(players, *taker);
        }
        else
        {
            ClearForSetPiece(players, *taker);
        }
    }
}

void Referee::HoldBeforeKickOff()
{
    mField.PlaceBall(salt::Vector3f(0.0f, 0.0f, kBallRadius));
    if (mKickOffDelay >= 0.0f && mLastEntry &&
        mField.GetTime() - std::max(*mLastEntry, mModeStart) >= mKickOffDelay)
    {
        KickOff(mNextKickOff);
    }
}

bool Referee::CheckHalfTime()
{
    const float halves = mSecondHalf ? 2.0f : 1.0f;
    if (mField.GetGameState().GetTime() < halves * kHalfTime)
    {
        return false;
    }
    if (mSecondHalf)
    {
        SetPlayMode(oxygen::PM_GAME_OVER);
        return true;
    }
    // the second half starts with the other team's kick-off
    mSecondHalf = true;
    mNextKickOff = TI_RIGHT;
    SetPlayMode(oxygen::PM_BEFORE_KICK_OFF);
    return true;
}

void Referee::TakeSetPiece(const std::vector<Player>& touches)
{
    const ETeamIndex kicker = SetPieceTaker(mField.GetGameState().GetPlayMode()).value_or(TI_NONE);
    const bool kickOff = IsKickOff(mField.GetGameState().GetPlayMode());
    SetPlayMode(oxygen::PM_PLAY_ON);
    if (kicker == TI_NONE)
    {
        return;
    }
    // robots touching together: the others have played the ball as well
    if (touches.size() == 1)
    {
        mTaker = Taker{touches.front(), mField.GetTime()};
    }
    const bool byKicker = std::all_of(touches.begin(), touches.end(),
                                      [kicker](const Player& player) { return player.side == kicker; });
    if (kickOff && byKicker)
    {
        mKickOffTaker = touches.front();
        mBallLeftCircle = false;
    }
}

void Referee::WatchKickOffGoal(const std::vector<Player>& touches)
{
    if (!mKickOffTaker)
    {
        return;
    }
    mBallLeftCircle = mBallLeftCircle || Horizontal(mField.GetBallPos()) > kFreeKickDistance;
    for (const Player& player : touches)
    {
        if (player.side != mKickOffTaker->side || mBallLeftCircle)
        {
            mKickOffTaker.reset();
            return;
        }
    }
}

bool Referee::CheckDoubleTouch(const std::vector<Player>& touches)
{
    if (!mTaker || touches.empty())
    {
        return false;
    }
    const Player taker = mTaker->player;
    const bool byOther = std::any_of(touches.begin(), touches.end(), [&taker](const Player& player) {
        return player.side != taker.side || player.unum != taker.unum;
    });
    if (byOther)
    {
        mTaker.reset();
        return false;
    }
    if (mField.GetTime() - mTaker->time <= kSameKickTime + kHalfCycle)
    {
        return false;
    }
    // an indirect free kick for the other team where the ball lies
    const salt::Vector3f ball = mField.GetBallPos();
    mField.PlaceBall(salt::Vector3f(ball.x(), ball.y(), kBallRadius));
    const oxygen::EPlayMode freeKick = ForSide(Other(taker.side), oxygen::PM_FREE_KICK_LEFT, oxygen::PM_FREE_KICK_RIGHT);
    SetPlayMode(freeKick);
    mCalls.push_back({RefereeCall::Kind::FreeKick, kDoubleTouch, oxygen::GameStateAspect::GetPlayModeName(freeKick),
                      taker.id, oxygen::GameStateAspect::GetSideName(taker.side), taker.unum, taker.torso,
                      taker.torso});
    return true;
}

bool Referee::CheckGoal()
{
    const salt::Vector3f ball = mField.GetBallPos();
    if (std::fabs(ball.x()) <= kHalfLength + kBallRadius || std::fabs(ball.y()) >= kHalfGoalWidth ||
        ball.z() >= kGoalHeight)
    {
        return false;
    }
    // past x = +15 the left team has scored
    const ETeamIndex scorer = ball.x() > 0.0f ? TI_LEFT : TI_RIGHT;
    if (mKickOffTaker && mKickOffTaker->side == scorer)
    {
        // straight from the kick-off: the other team gets the ball
        const Player taker = *mKickOffTaker;
        AwardGoalKick(Other(scorer));
        mCalls.push_back({RefereeCall::Kind::GoalNotCounted, kKickOffGoal,
                          oxygen::GameStateAspect::GetPlayModeName(mField.GetGameState().GetPlayMode()), taker.id,
                          oxygen::GameStateAspect::GetSideName(taker.side), taker.unum, taker.torso, taker.torso});
        return true;
    }
    mField.GetGameState().AddGoal(scorer);
    mNextKickOff = Other(scorer);
    SetPlayMode(ForSide(scorer, oxygen::PM_GOAL_LEFT, oxygen::PM_GOAL_RIGHT));
    return true;
}

bool Referee::CheckOut()
{
    const salt::Vector3f ball = mField.GetBallPos();
    if (std::fabs(ball.y()) > kHalfWidth + kBallRadius)
    {
        // nobody touched it: the team whose half it left takes the kick-in
        const ETeamIndex taker = mLastTouch != TI_NONE ? Other(mLastTouch) : (ball.x() < 0.0f ? TI_LEFT : TI_RIGHT);
        const float x = std::clamp(ball.x(), -kHalfLength, kHalfLength);
        mField.PlaceBall(salt::Vector3f(x, Sign(ball.y()) * kHalfWidth, kBallRadius));
        SetPlayMode(ForSide(taker, oxygen::PM_KICK_IN_LEFT, oxygen::PM_KICK_IN_RIGHT));
        return true;
    }
    if (std::fabs(ball.x()) > kHalfLength + kBallRadius)
    {
        const ETeamIndex defender = ball.x() > 0.0f ? TI_RIGHT : TI_LEFT;
        if (mLastTouch == defender)
        {
            const float end = Sign(ball.x());
            mField.PlaceBall(salt::Vector3f(end * kHalfLength, Sign(ball.y()) * kHalfWidth, kBallRadius));
            SetPlayMode(ForSide(Other(defender), oxygen::PM_CORNER_KICK_LEFT, oxygen::PM_CORNER_KICK_RIGHT));
        }
        else
        {
            AwardGoalKick(defender);
        }
        mLastTouch = TI_NONE;
        return true;
    }
    return false;
}

void Referee::AwardGoalKick(ETeamIndex defender)
{
    mField.PlaceBall(salt::Vector3f(OwnGoalSign(defender) * (kHalfLength - kGoalKickDistance), 0.0f, kBallRadius));
    SetPlayMode(ForSide(defender, oxygen::PM_GOAL_KICK_LEFT, oxygen::PM_GOAL_KICK_RIGHT));
}

void Referee::KeepInOwnHalves(const std::vector<Player>& players)
{
    for (const Player& player : players)
    {
        const float own = OwnGoalSign(player.side);
        if (player.torso.x() * own < 0.0f)
        {
            Move(player, own * kAgentRadius, player.torso.y(), kOpponentHalf);
        }
    }
}

void Referee::ClearForKickOff(const std::vector<Player>& players, ETeamIndex kicker)
{
    for (const Player& player : players)
    {
        const float own = OwnGoalSign(player.side);
        const bool inOtherHalf = player.torso.x() * own < 0.0f;
        float x = inOtherHalf ? own * kAgentRadius : player.torso.x();
        float y = player.torso.y();
        const float fromCentre = std::hypot(x, y);
        if (player.side != kicker && fromCentre < kKeepOut)
        {
            // out of the circle along the line from the centre; from the centre itself, toward the own goal
            const float scale = kFreeKickMoveDist / std::max(fromCentre, 1e-3f);
            x = fromCentre < 1e-3f ? own * kFreeKickMoveDist : x * scale;
            y = fromCentre < 1e-3f ? 0.0f : y * scale;
            Move(player, x, y, kCentreCircle);
        }
        else if (inOtherHalf)
        {
            Move(player, x, y, kOpponentHalf);
        }
    }
}

void Referee::ClearForSetPiece(const std::vector<Player>& players, ETeamIndex taker)
{
    const salt::Vector3f ball = mField.GetBallPos();
    for (const Player& player : players)
    {
        const float dx = player.torso.x() - ball.x();
        const float dy = player.torso.y() - ball.y();
        if (player.side == taker || std::hypot(dx, dy) >= kKeepOut)
        {
            continue;
        }
        // toward the own goal, as far from the ball as the rule wants it
        const float x = ball.x() + OwnGoalSign(player.side) * std::sqrt(kFreeKickMoveDist * kFreeKickMoveDist - dy * dy);
        if (std::fabs(x) <= kHalfLength)
        {
            Move(player, x, player.torso.y(), kBallDistance);
            continue;
        }
        // that would leave the field: along y instead, toward its middle
        const float y = ball.y() - Sign(ball.y()) * std::sqrt(kFreeKickMoveDist * kFreeKickMoveDist - dx * dx);
        Move(player, player.torso.x(), y, kBallDistance);
    }
}

void Referee::Move(const Player& player, float x, float y, const std::string& reason)
{
    const salt::Vector3f to(x, y, player.torso.z());
    mField.MoveRobot(player.id, to);
    mCalls.push_back({RefereeCall::Kind::Moved, reason, "", player.id,
                      oxygen::GameStateAspect::GetSideName(player.side), player.unum, player.torso, to});
}

} // namespace testserver
