#ifndef TESTSERVER_FIELDSIMULATION_H
#define TESTSERVER_FIELDSIMULATION_H

#include "oxygen/PredicateList.h"
#include "plugin/Plugin.h"
#include "salt/Matrix.h"
#include "salt/Vector3f.h"
#include "soccer/GameStateAspect.h"
#include "soccer/SoccerRuleAspect.h"
#include "spark/Spark.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oxygen
{
class AgentAspect;
class Body;
class Collider;
class GameControlServer;
class SimulationServer;
} // namespace oxygen

namespace testserver
{

/** The in-process soccer field that the test server serves: the framework's
 *  field scene, game state and robots, one robot per agent id. */
class FieldSimulation : public spark::Spark
{
public:
    /** Where a robot stands from its scene command until its init places it;
     *  when another robot stands there, the nearest free place beside it. */
    inline static const salt::Vector3f kSceneStart{0.0f, -1.0f, 1.5f};
    static constexpr float kBallRadius = 0.042f;

    /** A robot as the ground truth sees it. */
    struct Robot
    {
        salt::Vector3f torso;
        /** Torso rotation: its column 1 is the robot's forward direction, column 2 its up axis. */
        salt::Matrix rotation;
        /** Team, unum and side once its init was accepted. */
        std::optional<oxygen::GameStateAspect::AgentInfo> info;
        /** The pairs of its boxes that the self-collision rule found colliding in the last step. */
        std::vector<oxygen::SoccerRuleAspect::SelfCollision> selfCollisions;
    };

    FieldSimulation();

    /** False when the framework or the field failed to start (reported on standard error). */
    bool IsReady() const { return mReady; }

    /** Builds agent id's robot from the robot scene; false (logged) when it could not. */
    bool AddRobot(int id, const std::string& robotScene);
    /** Removes the robot; its uniform number becomes free. */
    void RemoveRobot(int id);

    /** The commands of an agent's message; empty when it does not parse. */
    std::shared_ptr<oxygen::PredicateList> Parse(const std::string& text) const;
    void Realize(int id, const oxygen::PredicateList& actions);
    /** One cycle: physics and the clock. Virtual so that a test's field can stall or fail here. */
    virtual void Step();
    /** The agent's perception message of this cycle. */
    std::string Perceive(int id);
    /** The team names as agent id's camera reports them (see VisionPerceptor::SetTeamNameView). */
    void SetTeamNameView(int id, const std::map<std::string, std::string>& view);

    float GetTime() const;
    oxygen::GameStateAspect& GetGameState() const { return *mGameState; }
    /** The league's self-collision rule is on unless switched off here. */
    void SetSelfCollisionRule(bool on) { mRules->SetSelfCollisionRule(on); }

    salt::Vector3f GetBallPos() const;
    salt::Vector3f GetBallVel() const;
    /** Puts the ball at pos with the velocity; a place outside the walls is taken
     *  as the nearest one inside, for a ball beyond them breaks the physics. */
    void PlaceBall(const salt::Vector3f& pos, const salt::Vector3f& vel = salt::Vector3f());
    /** The robots (of those ids) that touched the ball in the last step. */
    std::vector<int> FindBallTouchers(const std::vector<int>& ids) const;

    std::optional<Robot> GetRobot(int id) const;
    /** Moves the robot rigidly, as the referee does, so that its torso lands at torso;
     *  every part keeps its pose relative to the torso and comes to rest. A place
     *  that would put a part outside the walls is taken as the nearest one inside. */
    void MoveRobot(int id, const salt::Vector3f& torso);

    /** Why the physics of robot id has failed: a body with a non-finite state,
     *  faster than anything in a game moves, or gone through the walls or the
     *  ground; nullopt while it is sound. A failed body would abort the physics. */
    std::optional<std::string> FindRobotFailure(int id) const;
    /** The same for the ball. */
    std::optional<std::string> FindBallFailure() const;

private:
    /** The space the field's walls enclose, from the ground to their top. */
    struct Enclosure
    {
        salt::Vector3f low;
        salt::Vector3f high;
    };

    /** The enclosure of the field scene's walls; nullopt when a wall is missing. */
    std::optional<Enclosure> FindEnclosure() const;
    std::optional<std::string> FindFailure(const oxygen::Body& body) const;
    std::vector<std::shared_ptr<oxygen::Body>> GetBodies(int id) const;
    salt::Vector3f FindSceneStart() const;

    plugin::Plugin mPlugin;
    bool mReady = false;
    std::shared_ptr<oxygen::SimulationServer> mSimulation;
    std::shared_ptr<oxygen::GameControlServer> mGameControl;
    std::shared_ptr<oxygen::GameStateAspect> mGameState;
    std::shared_ptr<oxygen::SoccerRuleAspect> mRules;
    std::shared_ptr<oxygen::Body> mBall;
    std::shared_ptr<oxygen::Collider> mBallCollider;
    Enclosure mInside;
};

} // namespace testserver

#endif
