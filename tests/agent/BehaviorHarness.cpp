#include "BehaviorHarness.h"

#include "WorldModelHarness.h"
#include "agent/OppModel.h"
#include "support/WorldModelSetup.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "zeitgeist/ScriptServer.h"

#include <cstdio>

void RecordingSkill::Start(const std::any& param)
{
    ++starts;
    lastStart = param;
    mFinished = false;
}

void RecordingSkill::Execute()
{
    ++cycles;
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

std::string TimeText(double time)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(time (now %.2f))", time);
    return text;
}

std::string PerceptionText(const Perception& perception)
{
    std::string text;
    if (!perception.playMode.empty())
    {
        text += "(GS (unum " + std::to_string(perception.unum) + ")";
        if (!perception.side.empty())
        {
            text += " (team " + perception.side + ")";
        }
        text += " (t 0.00) (pm " + perception.playMode + "))";
    }
    // the landmarks are seen from the camera in the head
    const SyntheticView view{PoseOf(perception.position, perception.yaw, perception.tilt) *
                                 CameraInTorso(perception.headPan, perception.headTilt),
                             6};
    text += "(See";
    for (const ServerLandmark& landmark : ServerLandmarks())
    {
        text += " " + view.Entry(landmark.name, landmark.position);
    }
    if (perception.ball)
    {
        text += " " + view.Entry("B", *perception.ball);
    }
    for (const auto& [unum, position] : perception.teammates)
    {
        text += " " + view.Entry("P (team Zarvon3D) (id " + std::to_string(unum) + ")", position);
    }
    text += ")(HJ (n hj1) (ax " + std::to_string(perception.headPan) + "))(HJ (n hj2) (ax " +
            std::to_string(perception.headTilt) + "))";
    return text + perception.extra;
}

BehaviorTest::BehaviorTest()
{
    core->RegisterClassObject(std::make_shared<Class_Behavior>(), TeamWord + "/");
}

void BehaviorTest::CreateAgent(std::optional<int> challenge, std::optional<int> attackMode,
                               const std::vector<std::string>& skills)
{
    const auto script = core->GetScriptServer();
    const FieldSizes field;
    script->CreateVariable("Soccer.FieldLength", field.length);
    script->CreateVariable("Soccer.FieldWidth", field.width);
    script->CreateVariable("Soccer.GoalWidth", field.goalWidth);
    script->CreateVariable("Soccer.GoalDepth", field.goalDepth);
    script->CreateVariable("Soccer.GoalHeight", field.goalHeight);
    script->CreateVariable("Soccer.PenaltyLength", field.penaltyLength);
    script->CreateVariable("Soccer.PenaltyWidth", field.penaltyWidth);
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
    mBehavior = std::dynamic_pointer_cast<Behavior>(core->New(TeamWord + "/Behavior"));
    core->Install(mBehavior, agent + "behavior");
    core->Install(std::make_shared<Kinematics>(), agent + KinematicsNodeName);
    for (const std::string& name : skills)
    {
        mSkills[name] = std::make_shared<RecordingSkill>();
        core->Install(mSkills[name], agent + name);
    }
}

std::string BehaviorTest::Think(const Perception& perception)
{
    return Think(PerceptionText(perception));
}

std::string BehaviorTest::Think(const std::string& body)
{
    mTime += 0.02;
    return mBehavior->Think(TimeText(mTime) + body);
}

void BehaviorTest::ThinkFirst()
{
    Think(std::string());
}

zeitgeist::ScriptValue BehaviorTest::CallScript(const std::string& name, const zeitgeist::ParameterList& args)
{
    zeitgeist::ScriptValue result;
    EXPECT_TRUE(mBehavior->Invoke(name, args, result)) << name;
    return result;
}
