#ifndef OXYGEN_GAMECONTROLSERVER_H
#define OXYGEN_GAMECONTROLSERVER_H

#include "oxygen/BaseParser.h"
#include "oxygen/PredicateList.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Node.h"

#include <memory>
#include <string>

namespace oxygen
{

class AgentAspect;

/** Connects agents to the scene ("/sys/server/gamecontrol").
 *
 * Each agent, known by an id, gets an AgentAspect "AgentAspect" + id below the
 * scene "/usr/scene". The server turns an agent's command text into its
 * actions with the S-expression parser it holds. Its children are the game's
 * control aspects (the soccer game state, for instance). Linked into the tree,
 * it makes itself known to the simulation server, which then has it update
 * the ControlAspect children (the rules) after each physics step.
 */
class GameControlServer : public zeitgeist::Node
{
public:
    GameControlServer();

    void OnLink() override;
    void OnUnlink() override;

    /** Creates the agent's aspect; false (logged) without a scene or when the id is connected already. */
    bool AgentConnect(int id);
    /** Removes the agent's aspect with its robot; false when the id is not connected. */
    bool AgentDisappear(int id);
    /** The aspect of the agent, or nullptr. */
    std::shared_ptr<AgentAspect> GetAgentAspect(int id) const;

    /** The actions of the agent's command text; empty for an unknown agent or
     *  text that does not parse (the league's server ignores such text). */
    std::shared_ptr<PredicateList> Parse(int id, const std::string& text) const;

    std::shared_ptr<BaseParser> GetParser() const { return mParser; }

    /** Updates every ControlAspect child, in child order. */
    void Update(float deltaTime);

private:
    static std::string GetAgentPath(int id);

    std::shared_ptr<BaseParser> mParser;
};

class Class_GameControlServer : public zeitgeist::Class
{
public:
    Class_GameControlServer() : Class("GameControlServer") {}
    void DefineClass() override { AddBaseClass("zeitgeist/Node"); }

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override
    {
        return std::make_shared<GameControlServer>();
    }
};

} // namespace oxygen

#endif
