#ifndef TESTS_AGENT_BEHAVIORHARNESS_H
#define TESTS_AGENT_BEHAVIORHARNESS_H

#include "agent/Behavior.h"
#include "agent/Tactic.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/Action.h"
#include "support/ActionText.h"
#include "support/TrainServerFixture.h"
#include "support/WorldModelSetup.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

/** A skill that records how the behaviour drives it and finishes when told to. */
class RecordingSkill : public Action
{
public:
    void Start(const std::any& param) override;
    void Execute() override;
    void UpdateParam(const std::any& param) override;

    void Finish() { mFinished = true; }
    using Action::mStopRequest;

    int starts = 0;
    int cycles = 0;
    int paramUpdates = 0;
    /** cycles that ran with the stop request set */
    int stopRequestsSeen = 0;
    std::any lastStart;
    std::any lastUpdate;
};

/** What the robot perceives in one cycle. */
struct Perception
{
    /** Uniform number, side ("left", "right") and play mode of the game state; no
     *  game state predicate when the play mode is empty. */
    int unum = 0;
    std::string side;
    std::string playMode;
    /** The game time of the game state (s). */
    float gameTime = 0.0f;
    /** The torso's place and its turn about z (0: the torso's forward axis along
     *  the field's +y) and about its sideways x axis (a fall forward or back). */
    salt::Vector3f position{-8.0f, 3.0f, 0.38f};
    float yaw = -90.0f;
    float tilt = 0.0f;
    std::optional<salt::Vector3f> ball;
    /** Teammates seen, by uniform number. */
    std::map<int, salt::Vector3f> teammates;
    /** The neck joints hj1 and hj2 (degrees): reported, and turning the camera. */
    float headPan = 0.0f;
    float headTilt = 0.0f;
    /** Further predicates, such as joint angles. */
    std::string extra;
};

/** What a robot of the given number and side perceives in the play mode. */
Perception InPlayMode(const std::string& playMode, const std::string& side, int unum);

/** The agent's nodes as start-up creates them (the world model against the robot of
 *  the in-process scene, the opponent model, the tactic, the kinematics and the
 *  behaviour), with recording skills at the skill nodes' paths. */
class BehaviorTest : public RobotSceneFixture
{
protected:
    BehaviorTest();

    /** Sets the start-up script's variables (those given, and the sizes of mField)
     *  and creates the agent's nodes; a skill left out of skills has no node. */
    void CreateAgent(std::optional<int> challenge = Behavior::kNormalGame, std::optional<int> attackMode = 0,
                     const std::vector<std::string>& skills = {"walkto", "kick", "getup", "block"});

    /** One thinking cycle on the perception, 0.02 s after the previous one. */
    std::string Think(const Perception& perception);
    std::string Think(const std::string& body);
    /** The first cycle (the init message) on an empty perception. */
    void ThinkFirst();

    RecordingSkill& Skill(const std::string& name) { return *mSkills.at(name); }
    /** The agent's heading from a perception's yaw. */
    static float HeadingOf(float yaw) { return yaw + 90.0f; }

    /** Calls one of the behaviour's script functions. */
    zeitgeist::ScriptValue CallScript(const std::string& name, const zeitgeist::ParameterList& args);

    /** The behaviour's next action and its parameter, as Describe writes them. */
    std::string NextAction() const;
    /** Runs one formation and checks its beam to place (team frame) and its walk, 5 cm
     *  in front of that place toward the opponents' goal. */
    void ExpectFormation(void (Behavior::*formation)(), const salt::Vector2f& place, const char* name);

    std::shared_ptr<WorldModel> mWM;
    std::shared_ptr<Tactic> mTactic;
    std::shared_ptr<Behavior> mBehavior;
    std::map<std::string, std::shared_ptr<RecordingSkill>> mSkills;
    double mTime = 0.0;
    /** The field the agent is told of and sees its landmarks on: the league's, unless
     *  a test chooses another before CreateAgent. */
    FieldSizes mField;
};

/** The behaviour on the 12 x 8 field that its places and zones are written for, where
 *  each keeps its written number. */
class TwelveByEightBehaviorTest : public BehaviorTest
{
protected:
    TwelveByEightBehaviorTest() { mField = kTwelveByEightField; }
};

/** "(time (now t))" */
std::string TimeText(double time);
/** The text of what a robot at the perception's pose would perceive on field. */
std::string PerceptionText(const Perception& perception, const FieldSizes& field);

/** Names a test of a case with a uniform number on a side "unum2_left", in place of the
 *  case's bytes, which differ between builds. */
struct UnumAndSideName
{
    template <typename Case, typename Side>
    std::string operator()(const testing::TestParamInfo<std::tuple<Case, Side>>& info) const
    {
        return "unum" + std::to_string(std::get<0>(info.param).unum) + "_" + std::string(std::get<1>(info.param));
    }
};

#endif
