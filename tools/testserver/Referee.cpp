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
constexpr float kPenaltyLength = 1.8f;
constexpr float kBallRadius = FieldSimulation::kBallRadius;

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
}

void Referee::KickOff(ETeamIndex side)
{
    mField.PlaceBall(salt::Vector3f(0.0f, 0.0f, kBallRadius));
    mLastTouch = TI_NONE;
    SetPlayMode(ForSide(side, oxygen::PM_KICK_OFF_LEFT, oxygen::PM_KICK_OFF_RIGHT));
}

void Referee::Update(const std::vector<ETeamIndex>& touches)
{
    oxygen::GameStateAspect& gameState = mField.GetGameState();
    if (!mFirstEntry && gameState.GetTeamSize(TI_LEFT) + gameState.GetTeamSize(TI_RIGHT) > 0)
    {
        mFirstEntry = mField.GetTime();
    }
    if (!touches.empty())
    {
        mLastTouch = touches.back();
    }
    switch (gameState.GetPlayMode())
    {
    case oxygen::PM_BEFORE_KICK_OFF:
        HoldBeforeKickOff();
        return;
    case oxygen::PM_GAME_OVER:
        return;
    case oxygen::PM_GOAL_LEFT:
    case oxygen::PM_GOAL_RIGHT:
        if (GetModeTime() >= kGoalPause)
        {
            KickOff(mNextKickOff);
        }
        return;
    default:
        break;
    }
    if (CheckHalfTime() || CheckGoal() || CheckOut())
    {
        return;
    }
    if (gameState.GetPlayMode() != oxygen::PM_PLAY_ON && (!touches.empty() || GetModeTime() >= kDropBallTime))
    {
        SetPlayMode(oxygen::PM_PLAY_ON);
    }
}

void Referee::HoldBeforeKickOff()
{
    mField.PlaceBall(salt::Vector3f(0.0f, 0.0f, kBallRadius));
    if (mKickOffDelay >= 0.0f && mFirstEntry &&
        mField.GetTime() - std::max(*mFirstEntry, mModeStart) >= mKickOffDelay)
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
        const float end = Sign(ball.x());
        if (mLastTouch == defender)
        {
            mField.PlaceBall(salt::Vector3f(end * kHalfLength, Sign(ball.y()) * kHalfWidth, kBallRadius));
            SetPlayMode(ForSide(Other(defender), oxygen::PM_CORNER_KICK_LEFT, oxygen::PM_CORNER_KICK_RIGHT));
        }
        else
        {
            mField.PlaceBall(salt::Vector3f(end * (kHalfLength - kPenaltyLength), 0.0f, kBallRadius));
            SetPlayMode(ForSide(defender, oxygen::PM_GOAL_KICK_LEFT, oxygen::PM_GOAL_KICK_RIGHT));
        }
        mLastTouch = TI_NONE;
        return true;
    }
    return false;
}

} // namespace testserver
