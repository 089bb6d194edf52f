#ifndef TESTS_SUPPORT_SKILLFIELD_H
#define TESTS_SUPPORT_SKILLFIELD_H

#include "agent/worldmodel/WorldModel.h"
#include "oxygen/GameControlServer.h"
#include "oxygen/Scene.h"
#include "oxygen/SimulationServer.h"
#include "plugin/Plugin.h"
#include "salt/Vector2f.h"
#include "skill/Action.h"
#include "trainserver/TrainServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <memory>
#include <sstream>
#include <string>

namespace oxygen
{
class VisionPerceptor;
}

/** The in-process robot on the field with the agent's world model, kinematics and gait
 *  trajectory beside it, for running skills the way the agent runs them: each cycle the
 *  last command text is realised through the game-control server, the physics steps, the
 *  perception text is generated and read by the world model, and the skill runs one
 *  cycle. Unless told otherwise the camera sees all around, so that the robot always
 *  knows where it is. Plain C++, for the tests and the figures of the benchmarks alike. */
class SkillField
{
public:
    /** What the camera takes in: everything around the robot, or the league's cone. */
    enum class View
    {
        AllAround,
        Default
    };

    explicit SkillField(View view = View::AllAround);
    ~SkillField();

    /** Whether the scene, the robot and the agent's nodes are all in place. */
    bool IsReady() const { return mReady; }
    /** The errors logged so far, cleared. */
    std::string TakeErrors();

    /** Turns the camera's measurement noise on or off (off at first). */
    void SetVisionNoise(bool on);

    /** Installs a skill node under the agent's path, as start-up does. */
    void Install(const std::shared_ptr<Action>& skill, const std::string& name);

    /** Places the torso upright at (x, y) with the agent heading (degrees, field frame), and
     *  lets the robot stand there for the given cycles without commands. */
    void PlaceRobot(float x, float y, float heading, int settleCycles = 10);

    /** One cycle: Sense, then Act with the skill when one is given (else no joint commands). */
    void Step(Action* skill);
    /** The first half of a cycle: realise the last command text, step the physics, and let the
     *  world model read the perception text; whether the camera reported in it. */
    bool Sense();
    /** The second half: the skill's cycle, whose command text the next Sense realises. */
    void Act(Action& skill);

    /** The torso's true position and agent heading (degrees), from the simulation. */
    salt::Vector2f TruePosition() const;
    float TrueHeading() const;
    /** The torso tilted more than 45 degrees or near the ground. */
    bool HasFallen() const;

    WorldModel& GetWorldModel() { return *mWM; }
    TrainServer& GetTrainServer() { return *mServer; }

private:
    // declared first: the log writes to it until the tree is shut down
    std::ostringstream mErrors;
    zeitgeist::Zeitgeist mZeitgeist;
    plugin::Plugin mPlugin{mZeitgeist};
    std::shared_ptr<zeitgeist::Core> mCore;
    std::shared_ptr<oxygen::SimulationServer> mSimulation;
    std::shared_ptr<oxygen::Scene> mScene;
    std::shared_ptr<oxygen::GameControlServer> mGameControl;
    std::shared_ptr<TrainServer> mServer;
    std::shared_ptr<WorldModel> mWM;
    std::shared_ptr<oxygen::VisionPerceptor> mVision;
    std::string mCommand;
    bool mReady = false;
};

#endif
