#ifndef AGENT_TACTIC_H
#define AGENT_TACTIC_H

#include "agent/TacticDecision.h"
#include "salt/Vector2f.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <map>
#include <memory>
#include <optional>

class FieldScale;
class OppModel;
class WorldModel;

/** The agent's tactics: each decision reads the world model and the opponent model
 *  afresh and names the next action with its parameter. Positions are in the field
 *  frame; every walk target is a field-frame WalkToParam. Between decisions it keeps
 *  only the teammate ranking and the aim point of the kick. */
class Tactic : public zeitgeist::Leaf
{
public:
    /** The leg a kick starts from, as the side of the agent the ball lies on. */
    enum class Foot
    {
        Left,
        Right
    };

    /** Teammates by their distance to the ball's stop point (unseen ones behind every
     *  seen one): key the distance, value the uniform number. */
    using Ranking = std::map<float, int>;

    /** Finds the world model and the opponent model; both are required. */
    void OnLink() override;
    void OnUnlink() override;

    // --- role decisions ---
    /** Uniform numbers 2 and 3: play the ball when nearest to it, else support or fall back. */
    TacticDecision FieldPlayerDecision();
    /** Uniform number 1: block a shot, play the ball when nearest to it, else guard the goal. */
    TacticDecision GoalieDecision();
    /** Hold the place and the heading. */
    TacticDecision KickOffDecision();
    /** Step back from a ball that lies near, keeping the heading; hold the place once it lies further. */
    TacticDecision KeepOffBallDecision();
    /** Kick toward the aim point, or walk behind the ball to line it up. */
    TacticDecision KickDecision();
    /** Pass sideways to the teammate ranked second, or walk behind the ball. */
    TacticDecision GoToBallDecision();
    /** Walk through the ball toward the opponents' goal. */
    TacticDecision DribbleDecision();
    /** Stand beside and behind the ball. */
    TacticDecision SupportDecision();
    /** Fall back into the own half. */
    TacticDecision FallBackDecision();
    /** Where the supporter stands at the own kick-off, in the team frame; with
     *  awayFromOpponents it takes the side the opponents do not gather on. */
    salt::Vector3f KickOffSupportPos(bool awayFromOpponents);

    // --- attack-mode decisions ---
    /** The nearest player plays the ball toward the goal, the others support beside it. */
    TacticDecision AttackDecision();
    /** Kick the ball sideways into a free lane, or walk behind it. */
    TacticDecision AttackNearBallDecision();
    /** Walk to a support point beside the ball, the teammates sharing the two points. */
    TacticDecision AttackSupportDecision();
    /** The place of each player at a goal kick, by the play mode. */
    TacticDecision GoalKickDecision();

    // --- ranking and predicates ---
    /** Rebuilds the ranking; two teammates at exactly the same distance keep only the higher number. */
    void RankTeammates();
    const Ranking& GetRanking() const { return mRanking; }
    /** Whether the ball lies where a kick reaches it; foot receives the side it lies on either way. */
    bool IsBallKickable(Foot& foot);
    /** Whether the ball lies just in front of the feet. */
    bool IsBallAhead();
    /** Whether the ball lies near the opponents' goal, wide of the posts. */
    bool IsBallWideNearGoal();
    /** Whether no seen opponent stands on the 2 m lane from the ball's stop point along
     *  the direction angle (team frame, degrees). */
    bool IsPathClear(float angle);
    /** Whether the ball lies deep in the opponents' half. */
    bool IsBallInAttackZone();
    /** Whether the decision goes for the ball: a kick, or a walk that keeps approaching it. */
    static bool PlaysBall(const TacticDecision& decision);

private:
    // the quantities every decision reads afresh
    salt::Vector2f BallStop();
    salt::Vector2f BallNow();
    salt::Vector2f MyPos();
    float MyHeading();
    float AttackDirection();
    int Side();
    int Unum();
    /** The list entry of the teammate with uniform number unum (1..3). */
    salt::Vector3f Teammate(int unum);
    /** The newest ball's offset from the agent, along its heading and to its right. */
    salt::Vector2f BallInMyFrame();

    /** The nearer to the agent of the two points 0.2 m from the ball's stop point in the
     *  direction (degrees) turned to either side so as to lie about offset beside that line. */
    salt::Vector2f BehindBallPoint(float direction, float offset);
    /** The walk to 0.2 m behind the ball's stop point, facing the opponents' goal. */
    TacticDecision WalkBehindBall();
    /** Whether the goalkeeper's box holds the newest ball. */
    bool IsBallInGoalieBox();
    /** The supporter's place: 0.2 m behind the ball's stop point, 1.3 m to the side. */
    TacticDecision SupportBesideBall();
    /** The walk to behind the ball's stop point (toward the own goal, x at most limitX from
     *  the centre) and beside it: on the inner side while the ball lies beyond band from the
     *  long axis, else on the side nearer to the agent. band and limitX are the field's,
     *  already scaled. */
    TacticDecision SupportAt(float behind, float beside, float band, float limitX);
    /** The block, when a shot enters the own goal near the goal line while the goalkeeper
     *  stands in front of it and no opponent is at the ball. */
    std::optional<TacticDecision> BlockShot();
    /** The walk to the point in front of the centre of the own goal line, facing the opponents' goal. */
    TacticDecision GuardGoal();
    /** Whether the agent is at the queried teammate position: within tolerance, or, for a
     *  tolerance of 0, exactly there. */
    bool IsAgentAt(const salt::Vector2f& position, float tolerance);

    WorldModel& WM();
    /** Carries the places and zones written for a 12 x 8 field to the field in play. */
    const FieldScale& Field();
    OppModel& Opp();

    std::shared_ptr<WorldModel> mWM;
    std::shared_ptr<OppModel> mOppModel;
    salt::Vector2f mAimPoint;
    Ranking mRanking;
};

/** Class object: base "zeitgeist/Leaf", no script functions. */
class Class_Tactic : public zeitgeist::Class
{
public:
    Class_Tactic() : Class("Tactic") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Tactic>(); }
};

#endif // AGENT_TACTIC_H
