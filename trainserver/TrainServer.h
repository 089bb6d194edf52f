#ifndef TRAINSERVER_TRAINSERVER_H
#define TRAINSERVER_TRAINSERVER_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"
#include "utils/Names.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Node.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace oxygen
{
class Body;
class Joint;
class SimulationServer;
class Transform;
} // namespace oxygen

class TrainSystem;

/** The agent's handle on its in-process scene: finds the robot's parts by
 *  RobotPartId, moves the robot rigidly, saves and restores its pose, places
 *  and pushes the ball, and creates and steps the current training system.
 *
 * Nothing but the simulation server is cached: every part, body and the ball
 * is looked up anew on each call, because the robot is imported and removed
 * while the node lives.
 */
class TrainServer : public zeitgeist::Node
{
public:
    /** Where start-up installs the one training server. */
    inline static const std::string kNodePath = ServerPath + "trainserver";
    /** RobotPartId of the torso, the part that moves and saves start from. */
    static constexpr int kTorsoId = 3;
    /** After this much simulated time (s) the simulation starts over. */
    static constexpr float kResetTime = 1200.0f;
    /** What GetBallPos gives without a ball body. */
    static constexpr float kNoBall = -1000.0f;

    void OnLink() override;
    void OnUnlink() override;

    /** Addresses the parts of another agent; an empty id is ignored. */
    void SetActiveId(const std::string& id);
    const std::string& GetActiveId() const { return mActiveId; }

    std::shared_ptr<oxygen::Transform> GetRobotPartTransform(int partId);
    std::shared_ptr<oxygen::Joint> GetRobotPartJoint(int partId);
    std::shared_ptr<oxygen::Body> GetRobotPartBody(int partId);
    /** The world position of the part's body; (0, 0, 0) without a body. */
    salt::Vector3f GetRobotPartPos(int partId);
    /** The body's rotation with its world position as translation; the identity without a body. */
    salt::Matrix GetRobotPartMatrix(int partId);

    /** Moves every body of the robot rigidly so that the torso lands at pos,
     *  upright and turned by headingDeg about the vertical, and stops it. */
    bool MoveAndRotateAgent(const salt::Vector3f& pos, float headingDeg);
    /** Keeps the pose of every body of the robot; a failed save keeps the last good one. */
    bool SaveRobotScene();
    /** Puts every body back to its saved pose, at rest. */
    bool RestoreRobotScene();

    std::shared_ptr<oxygen::Transform> GetBallTransform();
    std::shared_ptr<oxygen::Body> GetBallBody();
    /** The ball body's world position; (-1000, -1000, -1000) without a ball body. */
    salt::Vector3f GetBallPos();
    /** Places the ball at pos, at rest, leaving it enabled or disabled as it was. */
    void DropBall(const salt::Vector3f& pos);
    /** Wakes the ball and gives it that linear velocity. */
    void SetBallVel(const salt::Vector3f& vel);

    /** Creates and initialises the training system of class className below this
     *  node; an empty name stops all training. False when it could not be created
     *  or its Init failed (it is stepped all the same then). */
    bool Init(const std::string& className);
    /** One training step per in-process cycle; past kResetTime it resets the
     *  time and restarts the training system instead. */
    void Step();
    /** Sets the simulation time and every control node's time to 0. */
    void ResetSimTime();

private:
    using Bodies = std::vector<std::shared_ptr<oxygen::Body>>;

    void SetupRobotPartMap();
    std::shared_ptr<oxygen::Body> GetBallPhysics() const;

    /** Every body below the robot's root, in tree order; false (logged with the
     *  operation's name) when the robot or its bodies are missing. */
    bool CollectRobotBodies(const std::string& operation, Bodies& bodies);

    std::string mActiveId;
    std::map<int, std::string> mRobotPartNames;
    std::map<std::shared_ptr<oxygen::Body>, salt::Matrix> mSavedScene;
    /** Held weakly: the simulation server owns the control node, which holds this server. */
    std::weak_ptr<oxygen::SimulationServer> mSimulationServer;
    std::shared_ptr<TrainSystem> mTrainSystem;
};

/** Script functions: init, setActiveId, getActiveId, moveAndRotateAgent, dropBall,
 *  setBallVel, saveRobotScene, restoreRobotScene, getBallPos. */
class Class_TrainServer : public zeitgeist::Class
{
public:
    Class_TrainServer() : Class("TrainServer") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<TrainServer>(); }
};

#endif
