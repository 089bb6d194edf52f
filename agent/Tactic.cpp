#include "agent/Tactic.h"

#include "agent/OppModel.h"
#include "agent/TacticRules.h"
#include "agent/WorldModel.h"
#include "skill/Action.h"
#include "utils/AgentPath.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "utils/RequiredLink.h"

#include <cmath>
#include <iterator>

using namespace tactic;

void Tactic::OnLink()
{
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
    REQUIRE_LINK(mWM);
    return *mWM;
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
    mRanking.clear();
    const salt::Vector2f stop = BallStop();
    for (int unum = 1; unum <= kTeamSize; ++unum)
    {
        const salt::Vector3f teammate = Teammate(unum);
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
    const bool nearGoal = (Side() == TI_LEFT && ball.x() > kNearGoalX) || (Side() == TI_RIGHT && ball.x() < -kNearGoalX);
    return nearGoal && std::fabs(ball.y()) > kWideOfPosts;
}

bool Tactic::IsPathClear(float angle)
{
    const salt::Vector2f stop = BallStop();
    if ((Side() == TI_LEFT && stop.x() > kDeepInOpponentHalf) || (Side() == TI_RIGHT && stop.x() < -kDeepInOpponentHalf))
    {
        return true;
    }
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

bool Tactic::IsBallInGoalieBox()
{
    const salt::Vector2f ball = BallNow();
    const bool inX = (Side() == TI_LEFT && ball.x() < -kGoalieBoxX) || (Side() == TI_RIGHT && ball.x() > kGoalieBoxX);
    return inX && std::fabs(ball.y()) < kGoalieBoxHalfWidth;
}

salt::Vector2f Tactic::BehindBallPoint(float direction, float offset)
{
    const salt::Vector2f stop = BallStop();
    const auto turn = static_cast<float>(std::atan2(offset, kBehindBall) * kRadToDeg);
    const auto pointAt = [&](float angle) {
        const double radians = angle * kDegToRad;
        return stop + salt::Vector2f(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))) *
                          kBehindBall;
    };
    const salt::Vector2f first = pointAt(direction - turn);
    const salt::Vector2f second = pointAt(direction + turn);
    const salt::Vector2f me = MyPos();
    return (me - second).Length() > (me - first).Length() ? first : second;
}

// --- decisions ---

TacticDecision Tactic::FieldPlayerDecision()
{
    RankTeammates();
    auto first = mRanking.begin();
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
    const auto second = first == mRanking.end() ? first : std::next(first);
    if (second != mRanking.end() && (second->second == Unum() || second->second == kGoalieUnum))
    {
        return SupportDecision();
    }
    return FallBackDecision();
}

TacticDecision Tactic::KickDecision()
{
    if (mAimPoint.Length() < kNoAim)
    {
        mAimPoint = Opp().GetKickTarget();
    }
    const salt::Vector2f stop = BallStop();
    const float toAim = Atan2Deg(mAimPoint - stop);
    Foot foot = Foot::Right;
    if (std::fabs(Wrap(toAim - MyHeading())) < kKickHeadingError && IsBallKickable(foot))
    {
        mAimPoint = salt::Vector2f();
        return Kick(foot == Foot::Right ? kKickRight : -kKickRight);
    }
    const salt::Vector2f behind = BehindBallPoint(Atan2Deg(stop - mAimPoint), kKickLineOffset);
    return Walk(behind, toAim, kWalkKeepApproaching);
}

TacticDecision Tactic::GoToBallDecision()
{
    float up = kNoDistance;
    float down = kNoDistance;
    if (mRanking.size() >= 2)
    {
        const salt::Vector3f partner = Teammate(std::next(mRanking.begin())->second);
        if (IsSeenPlayer(partner))
        {
            const salt::Vector2f stop = BallStop();
            up = (XYOf(partner) - salt::Vector2f(stop.x(), stop.y() + kBesideBall)).Length();
            down = (XYOf(partner) - salt::Vector2f(stop.x(), stop.y() - kBesideBall)).Length();
        }
    }
    const float attack = AttackDirection();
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
    return Kick(Side() == TI_RIGHT ? -kick : kick);
}

TacticDecision Tactic::WalkBehindBall()
{
    const float attack = AttackDirection();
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
    return Walk(WM().AdjustPos2DBySide(kFallBackPoint), AttackDirection(), kWalkStop);
}

TacticDecision Tactic::KickOffDecision()
{
    return Walk(MyPos(), MyHeading(), kWalkStop);
}

salt::Vector3f Tactic::KickOffSupportPos(bool awayFromOpponents)
{
    const float away = awayFromOpponents ? 1.0f : -1.0f;
    const float side = Side() == TI_LEFT ? -1.0f : 1.0f;
    const float opponents = Opp().OppOnPositiveSide() ? 1.0f : -1.0f;
    return salt::Vector3f(kKickOffSupportX, away * side * opponents * kBesideBall, 0.0f);
}

void Class_Tactic::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
}
