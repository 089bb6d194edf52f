/*
 * Builds the agent's nodes for behaviour tests and feeds them perceptions written as the server's
 * text. CreateAgent sets the variables the start-up script reads, then installs the world model,
 * opponent model, tactic, behaviour and kinematics, plus a RecordingSkill at each named skill
 * path. Think turns a Perception into game-state, See and head-joint predicates, prefixes a time
 * 0.02 s after the previous one and hands the whole to Behavior::Think. RecordingSkill counts how
 * the behaviour starts, runs and updates it, so tests can check those calls.
 */
#include "BehaviorHarness.h"

#include "worldmodel/WorldModelHarness.h"
#include "agent/OppModel.h"
#include "skill/WalkToParam.h"
#include "support/WorldModelSetup.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "zeitgeist/ScriptServer.h"

#include <cstdio>
#include <sstream>

// Clearing mFinished lets a skill that the test ended with Finish run again once the behaviour
// restarts it.
void RecordingSkill::Start(const std::any& param)
{
    ++starts;
    lastStart = param;
    mFinished = false;
}

void RecordingSkill::Execute()
{
    ++cycles;
    // Only counts the request; the skill never finishes on its own, so ending it is left to the
    // test's Finish.
    if (mStopRequest)
    {
        ++stopRequestsSeen;
    }
}

void RecordingSkill::UpdateParam(const std::any& param)
{
    ++paramUpdates;
    lastUpdate = param;
}

Perception InPlayMode(const std::string& playMode, const std::string& side, int unum)
{
    Perception perception;
    perception.playMode = playMode;
    perception.side = side;
    perception.unum = unum;
    return perception;
}

std::string TimeText(double time)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(time (now %.2f))", time);
    return text;
}

std::string PerceptionText(const Perception& perception, const FieldSizes& field)
{
    std::string text;
    // With an empty play mode the whole GS predicate is left out, so unum, team and game time go
    // too; an empty side drops only the team.
    if (!perception.playMode.empty())
    {
        text += "(GS (unum " + std::to_string(perception.unum) + ")";
        if (!perception.side.empty())
        {
            text += " (team " + perception.side + ")";
        }
        char time[32];
        std::snprintf(time, sizeof(time), " (t %.2f)", perception.gameTime);
        text += time + std::string(" (pm ") + perception.playMode + "))";
    }
    // the landmarks are seen from the camera in the head
    const SyntheticView view{PoseOf(perception.position, perception.yaw, perception.tilt) *
                                 CameraInTorso(perception.headPan, perception.headTilt),
                             6};
    text += "(See";
    for (const ServerLandmark& landmark : ServerLandmarks(field.length, field.width, field.goalWidth, field.goalHeight))
    {
        text += " " + view.Entry(landmark.name, landmark.position);
    }
    if (perception.ball)
    {
        text += " " + view.Entry("B", *perception.ball);
    }
    for (const auto& [unum, position] : perception.teammates)
    {
        // Each teammate is reported by its uniform number under the one fixed team name.
        text += " " + view.Entry("P (team Zarvon3D) (id " + std::to_string(unum) + ")", position);
    }
    // The neck angles are written by std::to_string, with six decimals, after the See block
    // closes.
    text += ")(HJ (n hj1) (ax " + std::to_string(perception.headPan) + "))(HJ (n hj2) (ax " +
            std::to_string(perception.headTilt) + "))";
    return text + perception.extra;
}

BehaviorTest::BehaviorTest()
{
    // The Behavior class is registered under the team word so that core->New(TeamWord +
    // "/Behavior") in CreateAgent can create it.
    core->RegisterClassObject(std::make_shared<Class_Behavior>(), TeamWord + "/");
}

void BehaviorTest::CreateAgent(std::optional<int> challenge, std::optional<int> attackMode,
                               const std::vector<std::string>& skills)
{
    const auto script = core->GetScriptServer();
    script->CreateVariable("Soccer.FieldLength", mField.length);
    script->CreateVariable("Soccer.FieldWidth", mField.width);
    script->CreateVariable("Soccer.GoalWidth", mField.goalWidth);
    script->CreateVariable("Soccer.GoalDepth", mField.goalDepth);
    script->CreateVariable("Soccer.GoalHeight", mField.goalHeight);
    script->CreateVariable("Soccer.PenaltyLength", mField.penaltyLength);
    script->CreateVariable("Soccer.PenaltyWidth", mField.penaltyWidth);
    // An unset optional creates no variable at all, which differs from creating it with some
    // value.
    if (challenge)
    {
        script->CreateVariable("Agent.Challenge", *challenge);
    }
    if (attackMode)
    {
        script->CreateVariable("Agent.AttackMode", *attackMode);
    }

    const std::string agent = ServerPath + TeamWord + "1/";
    mWM = InstallWorldModel(*core);
    core->Install(std::make_shared<OppModel>(), agent + "oppmodel");
    mTactic = std::make_shared<Tactic>();
    core->Install(mTactic, agent + TacticNodeName);
    // dynamic_pointer_cast gives null if the created object is not a Behavior.
    mBehavior = std::dynamic_pointer_cast<Behavior>(core->New(TeamWord + "/Behavior"));
    core->Install(mBehavior, agent + "behavior");
    core->Install(std::make_shared<Kinematics>(), agent + KinematicsNodeName);
    for (const std::string& name : skills)
    {
        // A name left out of skills gets no node, and Skill(name) then throws from map::at.
        mSkills[name] = std::make_shared<RecordingSkill>();
        core->Install(mSkills[name], agent + name);
    }
}

std::string BehaviorTest::Think(const Perception& perception)
{
    return Think(PerceptionText(perception, mField));
}

std::string BehaviorTest::Think(const std::string& body)
{
    // Time is advanced before sending, so the first message reads 0.02.
    mTime += 0.02;
    return mBehavior->Think(TimeText(mTime) + body);
}

void BehaviorTest::ThinkFirst()
{
    // Sends only the time predicate, with no game state or landmarks.
    Think(std::string());
}

zeitgeist::ScriptValue BehaviorTest::CallScript(const std::string& name, const zeitgeist::ParameterList& args)
{
    zeitgeist::ScriptValue result;
    // A failed Invoke is reported with the function's name, and the default ScriptValue is
    // returned.
    EXPECT_TRUE(mBehavior->Invoke(name, args, result)) << name;
    return result;
}

std::string BehaviorTest::NextAction() const
{
    return Describe(mBehavior->GetNextActionName(), mBehavior->GetActionParam());
}

void BehaviorTest::ExpectFormation(void (Behavior::*formation)(), const salt::Vector2f& place, const char* name)
{
    SCOPED_TRACE(name);
    // Clearing the command first means that only this formation's beam is compared.
    mBehavior->SetCmdMsg("");
    (mBehavior.get()->*formation)();
    std::ostringstream beam;
    beam << "(beam " << place.x() << " " << place.y() << " 0)";
    EXPECT_EQ(mBehavior->GetCmdMsg(), beam.str());
    EXPECT_TRUE(mBehavior->IsAfterBeam());
    // The walk goes 5 cm past the place in team-frame x and is then mapped to the side. For
    // example, place (-2.1, 0) gives walkto -2.05 0 0 0 on the left and walkto 2.05 -0 180 0 on
    // the right.
    const salt::Vector3f walk = mWM->AdjustPosBySide(salt::Vector3f(place.x() + 0.05f, place.y(), 0.0f));
    EXPECT_EQ(NextAction(),
              Describe(WalkToActionName, WalkToParam{walk.x(), walk.y(), mWM->AdjustAngleBySide(0.0f), 0}));
}
