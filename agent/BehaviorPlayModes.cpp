// The decision handlers of the behaviour: the play modes of the normal game, the
// formations with their beams, and the challenges' fixed exercises.

#include "agent/Behavior.h"

#include "agent/FormationPlace.h"
#include "agent/Tactic.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/Action.h"
#include "skill/WalkToParam.h"
#include "utils/CommandText.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"
#include "zeitgeist/LogServer.h"

#include <cmath>

namespace
{
/** Every build plays these uniform numbers only. */
constexpr int kGoalie = 1;
constexpr int kLastUnum = 3;
/** The challenges let the game settle for this many cycles before the field player decides. */
constexpr int kChallengeSettleCycles = 20;
/** Every beam faces the robot toward the opponents' goal: angle -90 sends 0. */
constexpr float kBeamAngle = -90.0f;
/** How near (metres) and how well turned (degrees) a robot must stand at its beam point to need no beam. */
constexpr float kBeamDistanceTolerance = 0.2f;
constexpr float kBeamHeadingTolerance = 5.0f;
/** A robot beamed to a place stands there after this many cycles, unless the referee
 *  moved it away at once (the beam lands one cycle after it is sent, and the position
 *  is seen with the next vision, every third cycle). */
constexpr int kBeamSettleCycles = 10;
/** The formations walk to this far (metres) in front of the beam point. */
constexpr float kFormationWalkAhead = 0.05f;

const salt::Vector3f kWalkChallengeBeam(-5.0f, 0.0f, 0.0f);
const salt::Vector2f kWalkChallengeTarget(-1.0f, 0.0f);
const salt::Vector3f kKickChallengeBeam(-0.15f, 0.055f, 0.0f);
/** The right-leg kick. */
constexpr int kChallengeKick = 1;

// The places below are written for a 12 x 8 field and carried to the field in play
// by the world model's field scale; the challenges' spots above are metres.
/** The height (m) of the centre of a ball lying on the field. */
constexpr float kBallOnGround = 0.043f;
/** Where the ball lies at the own goal kick, team frame; tied to the goal line. */
const salt::Vector3f kGoalKickSpot(FieldScale::kWrittenGoalKickX, 0.0f, kBallOnGround);
/** Where the ball lies at a kick-off: the centre spot, on every field. */
const salt::Vector3f kKickOffSpot(0.0f, 0.0f, kBallOnGround);

/** The keeper stands 0.3 m in front of its goal line, where it guards the goal in play. */
constexpr FormationPlace kGoalFormation[] = {
    {1, -5.7f, 0.0f, FormationPlace::Tie::GoalLine}, {2, -2.1f, 0.0f}, {3, -3.5f, 0.1f}};
/** Number 2 takes the kick-off; number 3 takes the tactic's support place. */
constexpr FormationPlace kKickOffFormation[] = {{1, -5.7f, 0.0f, FormationPlace::Tie::GoalLine},
                                                {2, -2.1f, 0.0f, FormationPlace::Tie::CentreSpot}};
constexpr int kKickOffSupporter = 3;
/** Where the opponents' goal kick sends the field players, team frame. */
constexpr FormationPlace kOppGoalKickPlaces[] = {{2, 2.5f, 0.0f}, {3, 2.5f, -2.0f}};


bool IsPlayingUnum(int unum)
{
    return unum >= kGoalie && unum <= kLastUnum;
}
} // namespace

void Behavior::SetupPlayModeHandlers()
{
    mPlayModeHandlers = {
        {PM_BEFORE_KICK_OFF, &Behavior::PlayBeforeKickOff},
        {PM_KICK_OFF_LEFT, &Behavior::PlayKickOffOf<TI_LEFT>},
        {PM_KICK_OFF_RIGHT, &Behavior::PlayKickOffOf<TI_RIGHT>},
        {PM_PLAY_ON, &Behavior::PlayByUnum},
        {PM_KICK_IN_LEFT, &Behavior::PlayByUnum},
        {PM_KICK_IN_RIGHT, &Behavior::PlayByUnum},
        {PM_CORNER_KICK_LEFT, &Behavior::PlayByUnum},
        {PM_CORNER_KICK_RIGHT, &Behavior::PlayByUnum},
        {PM_GOAL_KICK_LEFT, &Behavior::ChooseGoalKickOf<TI_LEFT>},
        {PM_GOAL_KICK_RIGHT, &Behavior::ChooseGoalKickOf<TI_RIGHT>},
        {PM_OFFSIDE_LEFT, &Behavior::PlayByUnum},
        {PM_OFFSIDE_RIGHT, &Behavior::PlayByUnum},
        {PM_GAME_OVER, &Behavior::PlayByUnum},
        {PM_GOAL_LEFT, &Behavior::ChooseGoalFormationOf<TI_LEFT>},
        {PM_GOAL_RIGHT, &Behavior::ChooseGoalFormationOf<TI_RIGHT>},
        {PM_FREE_KICK_LEFT, &Behavior::PlayByUnum},
        {PM_FREE_KICK_RIGHT, &Behavior::PlayByUnum}};
}

void Behavior::PlayGame()
{
    mSetPieceTaker.Follow(*mWM);
    const auto handler = mPlayModeHandlers.find(mWM->GetPlayMode());
    if (handler == mPlayModeHandlers.end())
    {
        // no game state yet: stand in formation as before the kick-off
        PlayBeforeKickOff();
        return;
    }
    (this->*handler->second)();
    KeepSetPieceRule();
}

// The league's referee gives the other team a free kick when the taker of a set
// piece touches the ball again before another robot has.
void Behavior::KeepSetPieceRule()
{
    const bool playsBall = Tactic::PlaysBall(TacticDecision(mNextActionName, mActionParam));
    if (mSetPieceTaker.IsWaiting())
    {
        Store(mTactic->KeepOffBallDecision());
    }
    else if (mSetPieceTaker.IsBarred() && playsBall)
    {
        // past the wait the taker plays its role, but leaves the ball to the others
        Store(mTactic->SupportDecision());
    }
    else if (SetPieceTaker::IsOwnSetPiece(mWM->GetPlayMode(), mWM->GetTeamIndex()) && playsBall)
    {
        // one kick takes it: a walk through the ball touches it again and again
        Store(mTactic->KickDecision());
    }
}

void Behavior::PlayFieldPlayerChallenge()
{
    if (mWM->GetCycleCount() > kChallengeSettleCycles)
    {
        Store(mTactic->FieldPlayerDecision());
    }
}

void Behavior::PlayWalkChallenge()
{
    if (mWM->GetPlayMode() == PM_BEFORE_KICK_OFF)
    {
        Beam(kWalkChallengeBeam, kBeamAngle);
        return;
    }
    // the target is meant in the field frame as it stands
    WalkTo(kWalkChallengeTarget, 0.0f);
}

void Behavior::PlayKickChallenge()
{
    if (mWM->GetPlayMode() == PM_BEFORE_KICK_OFF)
    {
        Beam(kKickChallengeBeam, kBeamAngle);
        return;
    }
    mNextActionName = KickActionName;
    mActionParam = kChallengeKick;
}

void Behavior::PlayBeforeKickOff()
{
    if (mAttackMode)
    {
        KickOffFormationAttack();
    }
    else
    {
        KickOffFormation();
    }
}

void Behavior::PlayKickOff(int side)
{
    if (side == mWM->GetTeamIndex())
    {
        // until the kick-off is taken the ball lies on the centre spot, where the
        // fixed head does not see it at the taker's feet: an older sighting, off by
        // centimetres, would line the kick up beside it or walk the foot into it
        mWM->ResetBallPos(kKickOffSpot);
        PlayByUnum();
    }
    else
    {
        Store(mTactic->KickOffDecision());
    }
}

void Behavior::PlayByUnum()
{
    const int unum = mWM->GetUnum();
    if (!IsPlayingUnum(unum))
    {
        LogWrongUnum();
    }
    else if (mAttackMode)
    {
        Store(mTactic->AttackDecision());
    }
    else if (unum == kGoalie)
    {
        Store(mTactic->GoalieDecision());
    }
    else
    {
        Store(mTactic->FieldPlayerDecision());
    }
}

void Behavior::ChooseGoalKick(int side)
{
    if (!mAttackMode)
    {
        PlayGoalKick(side);
    }
    else if (IsPlayingUnum(mWM->GetUnum()))
    {
        Store(mTactic->GoalKickDecision());
    }
    else
    {
        LogWrongUnum();
    }
}

void Behavior::PlayGoalKick(int side)
{
    if (side == mWM->GetTeamIndex())
    {
        // a ball believed behind a goal line lies at the goal-kick spot now
        const salt::Vector3f ball = mWM->GetBallPos(0);
        if (std::fabs(ball.x()) > 0.5f * mWM->GetFieldLength())
        {
            mWM->ResetBallPos(
                mWM->AdjustPosBySide(mWM->GetFieldScale().Place(kGoalKickSpot, FieldScale::Tie::GoalLine)));
        }
        PlayByUnum();
        return;
    }
    const int unum = mWM->GetUnum();
    if (unum == kGoalie)
    {
        PlayByUnum();
        return;
    }
    const salt::Vector3f place = PlaceOf(kOppGoalKickPlaces, unum, mWM->GetFieldScale());
    WalkTo(mWM->AdjustPos2DBySide(salt::Vector2f(place.x(), place.y())), 0.0f);
}

void Behavior::ChooseGoalFormation(int side)
{
    const bool ownGoal = side == mWM->GetTeamIndex();
    if (ownGoal && mAttackMode)
    {
        GoalFormationAttack();
    }
    else if (ownGoal)
    {
        GoalFormation();
    }
    else
    {
        PlayBeforeKickOff();
    }
}

void Behavior::GoalFormation()
{
    TakeFormationPlace(PlaceOf(kGoalFormation, mWM->GetUnum(), mWM->GetFieldScale()));
}

void Behavior::KickOffFormation()
{
    const int unum = mWM->GetUnum();
    TakeFormationPlace(unum == kKickOffSupporter ? mTactic->KickOffSupportPos(true)
                                                 : PlaceOf(kKickOffFormation, unum, mWM->GetFieldScale()));
}

void Behavior::TakeFormationPlace(salt::Vector3f target)
{
    if (IsBeamUndone(salt::Vector2f(target.x(), target.y())))
    {
        // the referee put the robot where it may stand: it holds that place
        Store(mTactic->KickOffDecision());
        return;
    }
    Beam(target, kBeamAngle);
    target.x() += kFormationWalkAhead;
    const salt::Vector3f field = mWM->AdjustPosBySide(target);
    WalkTo(salt::Vector2f(field.x(), field.y()), mWM->AdjustAngleBySide(0.0f));
}

bool Behavior::IsBeamUndone(const salt::Vector2f& target)
{
    const int mode = mWM->GetPlayMode();
    const int cycle = mWM->GetCycleCount();
    // a new place, or the formation taken up afresh
    if (mode != mBeamWatch.playMode || !(target == mBeamWatch.target) || cycle != mBeamWatch.lastCycle + 1)
    {
        mBeamWatch = BeamWatch{mode, target, cycle, std::nullopt, false};
    }
    mBeamWatch.lastCycle = cycle;
    if (mBeamWatch.undone || DistanceTo(target) < kBeamDistanceTolerance)
    {
        // there: a later beam to the place is watched afresh
        mBeamWatch.firstBeamCycle.reset();
    }
    else if (!mBeamWatch.firstBeamCycle)
    {
        mBeamWatch.firstBeamCycle = cycle;
    }
    else if (cycle - *mBeamWatch.firstBeamCycle > kBeamSettleCycles)
    {
        mBeamWatch.undone = true;
    }
    return mBeamWatch.undone;
}

float Behavior::DistanceTo(const salt::Vector2f& target)
{
    return (mWM->AdjustPos2DBySide(mWM->GetMyPos()) - target).Length();
}

void Behavior::Beam(const salt::Vector3f& target, float angle)
{
    const float heading = mWM->AdjustAngleBySide(AgentHeading(*mWM));
    const float distance = DistanceTo(salt::Vector2f(target.x(), target.y()));
    if (distance < kBeamDistanceTolerance &&
        std::fabs(NormalizeAngle(heading - angle - 90.0f)) < kBeamHeadingTolerance)
    {
        return;
    }
    mCommand += "(beam ";
    AppendNumber(mCommand, target.x());
    mCommand += ' ';
    AppendNumber(mCommand, target.y());
    mCommand += ' ';
    AppendNumber(mCommand, angle + 90.0f);
    mCommand += ')';
    mAfterBeam = true;
}

void Behavior::Store(const TacticDecision& decision)
{
    mNextActionName = decision.first;
    mActionParam = decision.second;
}

void Behavior::WalkTo(const salt::Vector2f& target, float heading)
{
    WalkToParam param;
    param.x = target.x();
    param.y = target.y();
    param.heading = heading;
    param.mode = 0;
    mNextActionName = WalkToActionName;
    mActionParam = param;
}

void Behavior::LogWrongUnum()
{
    GetLog().Error() << "ERROR: (Behaivor) Wrong uniform number!" << std::endl;
}
