#ifndef ZARVON_OXYGEN_BEHAVIOR_H
#define ZARVON_OXYGEN_BEHAVIOR_H

#include "oxygen/PredicateList.h"
#include "zeitgeist/CachedPath.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <memory>
#include <string>

namespace oxygen
{

class TrainControl;

/** Base of an in-process agent. Linked into the tree, it registers with the
 *  control node "/sys/server/simulation/TrainControl", which hands it its
 *  perceptions every cycle and realises the command text it leaves behind.
 */
class Behavior : public zeitgeist::Leaf
{
public:
    void OnLink() override;
    void OnUnlink() override;

    /** Prepares the agent; the control node does not call it, the agent's owner may. */
    virtual bool Init() = 0;
    /** Thinks about the perceptions of the last cycle end (null before the first)
     *  and leaves the answer with SetCommand. */
    virtual void Think(std::shared_ptr<PredicateList> perceptions) = 0;

    std::string GetCommand() const { return mCommand; }
    void SetCommand(const std::string& command) { mCommand = command; }

private:
    zeitgeist::CachedPath<TrainControl> mTrainControl;
    std::string mCommand;
};

/** Abstract: "oxygen/Behavior" cannot be instantiated itself.
 *  Script function: setCommand(text). */
class Class_Behavior : public zeitgeist::Class
{
public:
    Class_Behavior() : Class("Behavior") {}
    void DefineClass() override;
};

} // namespace oxygen

#endif
