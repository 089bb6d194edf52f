#ifndef AGENT_BEHAVIOR_H
#define AGENT_BEHAVIOR_H

#include "agent/SetPieceTaker.h"
#include "agent/TacticDecision.h"
#include "salt/Vector2f.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

class Action;
class Tactic;
class WorldModel;

/** The agent's decision node. Each cycle Think lets the world model read the
 *  perception, asks the challenge or play-mode handler for the next action,
 *  applies the rules for beams, falls, finished actions and action changes, runs
 *  the current skill for one cycle and adds the head commands. */
class Behavior : public zeitgeist::Leaf
{
public:
    using PlayModeHandler = void (Behavior::*)();

    /** The values of "Agent.Challenge"; any other value takes no decision. */
    enum Challenge
    {
        kFieldPlayerChallenge = 0,
        kNormalGame = 1,
        kWalkChallenge = 2,
        kKickChallenge = 3,
        /** before "Agent.Challenge" is read */
        kNoChallenge = 4
    };

    Behavior();
    ~Behavior() override;

    /** Fills the handler table, finds the world model and the tactic (both required)
     *  and reads "Agent.Challenge" and "Agent.AttackMode". */
    void OnLink() override;
    void OnUnlink() override;

    /** One cycle: the perception text in, the command text out. The first cycle's
     *  command is the init message; every command ends with "(syn)". */
    std::string Think(const std::string& perception);
    /** Runs the current action for one cycle, resolving its node first when needed. */
    void RunAction();
    void InitMessage();
    /** Appends the commands that hold the head straight, tilted down by 9 degrees. */
    void MoveHead();
    /** Drops the running action and the chosen next one; the current name stays. */
    void ResetAction();

    void SetCmdMsg(const std::string& text) { mCommand = text; }
    std::string GetCmdMsg() const { return mCommand; }
    void SetActionType(const std::string& name) { mNextActionName = name; }
    void SetActionParam(const std::any& value) { mActionParam = value; }

    const std::string& GetCurrentActionName() const { return mCurrentActionName; }
    const std::string& GetNextActionName() const { return mNextActionName; }
    const std::any& GetActionParam() const { return mActionParam; }
    const std::shared_ptr<Action>& GetCurrentAction() const { return mCurrentAction; }
    bool IsAfterBeam() const { return mAfterBeam; }
    const std::map<int, PlayModeHandler>& GetPlayModeHandlers() const { return mPlayModeHandlers; }

    // --- decision handlers; each sets the next action, some beam first ---
    void SetupPlayModeHandlers();
    /** The normal game: the handler of the current play mode. */
    void PlayGame();
    void PlayFieldPlayerChallenge();
    void PlayWalkChallenge();
    void PlayKickChallenge();
    void PlayBeforeKickOff();
    /** The kick-off of side: the own one is played, the other side's waited out. */
    void PlayKickOff(int side);
    /** The decision of the agent's role, by uniform number. */
    void PlayByUnum();
    /** The goal kick of side: the attack-mode decision or PlayGoalKick. */
    void ChooseGoalKick(int side);
    void PlayGoalKick(int side);
    /** After a goal scored by side. */
    void ChooseGoalFormation(int side);
    void GoalFormationAttack();
    void KickOffFormationAttack();
    void GoalFormation();
    void KickOffFormation();
    /** Appends a beam to target (team frame, x and y) facing angle + 90 degrees,
     *  unless the robot already stands there. */
    void Beam(const salt::Vector3f& target, float angle);

private:
    /** Steps of Think after the decision. */
    void Decide();
    void ReleaseActionAfterBeam();
    void CheckFall();
    void TakeNextActionWhenFinished();
    void ChangeAction();

    /** The handlers of the sided play modes. */
    template <int Side> void PlayKickOffOf() { PlayKickOff(Side); }
    template <int Side> void ChooseGoalKickOf() { ChooseGoalKick(Side); }
    template <int Side> void ChooseGoalFormationOf() { ChooseGoalFormation(Side); }

    /** The taker of an own set piece kicks the ball once and then keeps off it until it has been played on. */
    void KeepSetPieceRule();

    void Store(const TacticDecision& decision);
    /** Next action "walkto" to (x, y) with the final heading, stopping there; field frame. */
    void WalkTo(const salt::Vector2f& target, float heading);
    /** Beams to the team-frame point and walks to 5 cm in front of it; holds its place
     *  once the referee has undone the beam. */
    void TakeFormationPlace(salt::Vector3f target);
    /** Whether the beams to the team-frame target have been undone in this play mode: the
     *  robot was not there a while after the first of them. */
    bool IsBeamUndone(const salt::Vector2f& target);
    /** The robot's distance from a team-frame point. */
    float DistanceTo(const salt::Vector2f& target);
    void LogWrongUnum();

    std::shared_ptr<WorldModel> mWM;
    std::shared_ptr<Action> mCurrentAction;
    std::shared_ptr<Tactic> mTactic;
    std::map<int, PlayModeHandler> mPlayModeHandlers;
    std::string mAgentPath;
    std::string mCurrentActionName;
    std::string mNextActionName;
    std::string mCommand;
    std::any mActionParam;
    int mThinkCount = 0;
    int mChallenge = kNoChallenge;
    bool mAfterBeam = false;
    int mAttackMode = 0;
    /** Whether this agent took the set piece that has just turned into play. */
    SetPieceTaker mSetPieceTaker;

    /** The beams of a formation to one place in one play mode. */
    struct BeamWatch
    {
        int playMode = PM_UNKNOWN;
        salt::Vector2f target;
        /** The latest cycle of the formation. */
        int lastCycle = 0;
        /** The cycle of the first beam since the robot last stood there. */
        std::optional<int> firstBeamCycle;
        /** The referee moved the robot away again each time. */
        bool undone = false;
    };
    BeamWatch mBeamWatch;
};

/** Class object: base "zeitgeist/Leaf" and the behaviour's script functions. */
class Class_Behavior : public zeitgeist::Class
{
public:
    Class_Behavior() : Class("Behavior") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Behavior>(); }
};

#endif // AGENT_BEHAVIOR_H
