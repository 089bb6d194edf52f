#ifndef TESTS_SUPPORT_OFFLINEAGENT_H
#define TESTS_SUPPORT_OFFLINEAGENT_H

#include "plugin/Plugin.h"
#include "spark/Spark.h"

#include <memory>
#include <string>

class Behavior;
class Tactic;
class WorldModel;

/** The agent's nodes as start-up creates them (world model, opponent model, tactic,
 *  behaviour, gait, kinematics and the skills) with no link: Think takes a message
 *  from a recording. The framework holds the field and robot 1 of the in-process
 *  scene, whose joints the world model reads once. The log keeps no terminal stream
 *  but standard error. For the benchmarks and the figure tools. */
class OfflineAgent : public spark::Spark
{
public:
    OfflineAgent();

    /** Whether the scene, the robot and every node are in place. */
    bool IsReady() const { return mReady; }
    /** One thinking cycle on the message; the command text it answers. */
    std::string Think(const std::string& message);

    Behavior& GetBehavior() { return *mBehavior; }
    Tactic& GetTactic() { return *mTactic; }
    WorldModel& GetWorldModel() { return *mWorldModel; }

private:
    plugin::Plugin mPlugin;
    std::shared_ptr<WorldModel> mWorldModel;
    std::shared_ptr<Tactic> mTactic;
    std::shared_ptr<Behavior> mBehavior;
    bool mReady = false;
};

#endif
