/*
 * Builds the decision tests' scenes and turns each into the server's game-state and vision text,
 * which the fixture feeds to a freshly installed world model, opponent model and tactic. The Scene
 * setters only store a value and return the scene. Perceive removes the three agent nodes,
 * installs them again and runs three cycles through PerceiveAgain. Message places the landmarks,
 * ball, teammates and opponents relative to the agent's pose. The assertion helpers check the
 * decision's action name and the type and value of its std::any parameter, and report the Describe
 * text on failure.
 */
#include "DecisionHarness.h"

#include "support/ActionText.h"
#include "support/SaltMatchers.h"
#include "support/WorldModelSetup.h"
#include "utils/Names.h"
#include "zeitgeist/Core.h"

#include <cmath>

namespace
{
// Registers the class under the team prefix only when the core has no class of that name yet, so
// repeated calls do not register it twice.
template <class ClassObject> void RegisterOnce(zeitgeist::Core& core)
{
    auto cls = std::make_shared<ClassObject>();
    if (!core.GetClass(TeamWord + "/" + cls->GetName()))
    {
        core.RegisterClassObject(cls, TeamWord + "/");
    }
}

// Creates an object of the registered class and installs it at the team's agent path ending
// "1/<name>"; the cast gives null if the created node is not a T.
template <class T> std::shared_ptr<T> InstallAgentNode(zeitgeist::Core& core, const std::string& cls,
                                                       const std::string& name)
{
    auto node = std::dynamic_pointer_cast<T>(core.New(TeamWord + "/" + cls));
    core.Install(node, ServerPath + TeamWord + "1/" + name);
    return node;
}

// Any side other than left or right, such as TI_NONE, adds nothing to the game state.
std::string SideWord(int side)
{
    switch (side)
    {
    case TI_LEFT: return " (team left)";
    case TI_RIGHT: return " (team right)";
    default: return "";
    }
}
} // namespace

Scene& Scene::Field(const FieldSizes& sizes)
{
    field = sizes;
    return *this;
}

Scene& Scene::Unum(int number)
{
    unum = number;
    return *this;
}

Scene& Scene::Side(int teamIndex)
{
    side = teamIndex;
    return *this;
}

Scene& Scene::PlayMode(const std::string& name)
{
    playMode = name;
    return *this;
}

Scene& Scene::Me(const salt::Vector3f& position)
{
    me = position;
    return *this;
}

Scene& Scene::Heading(float degrees)
{
    heading = degrees;
    return *this;
}

Scene& Scene::BallAt(const salt::Vector3f& position)
{
    ball = position;
    return *this;
}

Scene& Scene::BallFrom(const salt::Vector3f& position)
{
    ballBefore = position;
    return *this;
}

Scene& Scene::Teammates(const std::map<int, salt::Vector3f>& seen)
{
    teammates = seen;
    return *this;
}

Scene& Scene::OpponentTeam(const std::string& name)
{
    opponentTeam = name;
    return *this;
}

Scene& Scene::Opponents(const std::vector<salt::Vector3f>& seen)
{
    opponents = seen;
    return *this;
}

salt::Vector3f Player(float x, float y)
{
    return salt::Vector3f(x, y, 0.4f);
}

Scene MirroredTeammatesScene()
{
    Scene scene;
    scene.unum = 1;
    scene.located = false;
    scene.heading = 90.0f;
    scene.ball = Ball(0, 0);
    scene.teammates = {{2, Player(2, 0)}, {3, Player(-2, 0)}};
    return scene;
}

salt::Vector3f Ball(float x, float y)
{
    return salt::Vector3f(x, y, 0.04f);
}

// Example: heading 90 with an unlocated agent, ahead 0 and right 1 gives c 0 and s 1, so Ball(1,
// 0): facing +y, the right hand points to +x.
salt::Vector3f BallBy(const Scene& scene, float ahead, float right)
{
    const double heading = scene.heading * kPi / 180.0;
    const auto c = static_cast<float>(std::cos(heading));
    const auto s = static_cast<float>(std::sin(heading));
    // An unlocated agent stays at the origin in Message, so the offsets are measured from there
    // too.
    const salt::Vector3f me = scene.located ? scene.me : salt::Vector3f();
    // right is a quarter turn clockwise from the heading
    return Ball(me.x() + ahead * c + right * s, me.y() + ahead * s - right * c);
}

salt::Vector2f Polar(const salt::Vector2f& from, float length, float degrees)
{
    const float radians = degrees * kPi / 180.0f;
    return from + salt::Vector2f(std::cos(radians), std::sin(radians)) * length;
}

// Example: an offset of 0.2 gives atan2(0.2, 0.2), which is 45 degrees; an offset of 0 gives 0.
float TurnFor(float offset)
{
    return std::atan2(offset, 0.2f) * 180.0f / kPi;
}

DecisionTest::DecisionTest()
{
    // Registration comes before InstallAgent, because InstallAgent creates the nodes by their
    // registered class names.
    RegisterOnce<Class_OppModel>(*mCore);
    RegisterOnce<Class_Tactic>(*mCore);
    InstallAgent(FieldSizes());
}

void DecisionTest::InstallAgent(const FieldSizes& field)
{
    // in the order of start-up, so that each node finds what it links to
    ::SetupField(*mCore, *mWM, field);
    mOpp = InstallAgentNode<OppModel>(*mCore, "OppModel", OppModelNodeName);
    mTactic = InstallAgentNode<Tactic>(*mCore, "Tactic", TacticNodeName);
}

std::string DecisionTest::Message(const Scene& scene, const salt::Vector3f& ball) const
{
    // The torso's frame is the field heading less 90 degrees, so heading 90 gives an unrotated
    // pose; an unlocated agent gets the same rotation at the origin.
    const salt::Matrix pose = scene.located ? PoseOf(scene.me, scene.heading - 90.0f)
                                            : PoseOf(salt::Vector3f(), scene.heading - 90.0f);
    const SyntheticView view{pose, 6};
    const auto pol = [&](const salt::Vector3f& point) {
        return Pol(pose.InverseRotate(point - pose.Pos()), 6);
    };
    std::string text = "(GS (unum " + std::to_string(scene.unum) + ")" + SideWord(scene.side) + " (pm " +
                       scene.playMode + "))(See";
    // Landmarks are sent only when the scene is located, so an unlocated agent has nothing to fix
    // its position from.
    if (scene.located)
    {
        const FieldSizes& field = scene.field;
        for (const ServerLandmark& landmark : ServerLandmarks(field.length, field.width, field.goalWidth, field.goalHeight))
        {
            text += " " + view.Entry(landmark.name, landmark.position);
        }
    }
    text += " (B " + pol(ball) + ")";
    for (const auto& [unum, position] : scene.teammates)
    {
        text += " (P (team Zarvon3D) (id " + std::to_string(unum) + ") " + pol(position) + ")";
    }
    int id = 1;
    // Opponents get ids 1, 2, … in the order of the vector, whatever their places.
    for (const salt::Vector3f& position : scene.opponents)
    {
        text += " (P (team " + scene.opponentTeam + ") (id " + std::to_string(id++) + ") " + pol(position) + ")";
    }
    return text + ")";
}

void DecisionTest::Perceive(const Scene& scene)
{
    // The nodes are deleted in the reverse of their install order.
    for (const std::string& name : {TacticNodeName, OppModelNodeName, WorldModelNodeName})
    {
        mCore->Delete(ServerPath + TeamWord + "1/" + name);
    }
    mWM = InstallWorldModel(*mCore);
    InstallAgent(scene.field);
    PerceiveAgain(scene);
}

void DecisionTest::PerceiveAgain(const Scene& scene)
{
    // Without landmarks, the torso matrices are set from the heading alone.
    if (!scene.located)
    {
        mWM->SetupRobotPartMatrices(scene.heading - 90.0f);
    }
    // The first two cycles show the ball at ballBefore, or at ball when it is unset, and only the
    // third shows it at ball. A ballBefore therefore moves the ball in the last cycle only;
    // without one, all three messages are the same.
    const salt::Vector3f before = scene.ballBefore.value_or(scene.ball);
    UpdateAtNextCycle(Message(scene, before));
    UpdateAtNextCycle(Message(scene, before));
    UpdateAtNextCycle(Message(scene, scene.ball));
}

std::string Describe(const TacticDecision& decision)
{
    return Describe(decision.first, decision.second);
}

::testing::AssertionResult WalksTo(const TacticDecision& decision, float x, float y, float heading, int mode,
                                   float tolerance)
{
    // The pointer form of any_cast gives null when the parameter holds another type, so a mismatch
    // fails instead of throwing. The heading may be off by ten times the position tolerance: the
    // default 2e-3 allows 0.02 degrees.
    const auto* walk = std::any_cast<WalkToParam>(&decision.second);
    if (decision.first == WalkToActionName && walk && std::fabs(walk->x - x) <= tolerance &&
        std::fabs(walk->y - y) <= tolerance && std::fabs(walk->heading - heading) <= tolerance * 10 &&
        walk->mode == mode)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Describe(decision) << ", wanted walkto " << x << ' ' << y
                                         << ' ' << heading << ' ' << mode;
}

::testing::AssertionResult WalksTo(const TacticDecision& decision, const WalkToParam& walk, float tolerance)
{
    return WalksTo(decision, walk.x, walk.y, walk.heading, walk.mode, tolerance);
}

::testing::AssertionResult Kicks(const TacticDecision& decision, int kick)
{
    // The parameter must be held as an int; a float or long kick value fails here.
    const auto* value = std::any_cast<int>(&decision.second);
    if (decision.first == KickActionName && value && *value == kick)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Describe(decision) << ", wanted kick " << kick;
}

::testing::AssertionResult Blocks(const TacticDecision& decision, float offset, float tolerance)
{
    // The block offset must be held as a float; a double fails.
    const auto* value = std::any_cast<float>(&decision.second);
    if (decision.first == BlockActionName && value && std::fabs(*value - offset) <= tolerance)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << Describe(decision) << ", wanted block " << offset;
}
