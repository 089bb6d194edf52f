#ifndef ZEITGEIST_OBJECT_H
#define ZEITGEIST_OBJECT_H

#include "zeitgeist/ScriptValue.h"

#include <memory>
#include <string>

namespace zeitgeist
{

class Class;
class Core;
class LogServer;
class ParameterList;
class ScriptServer;

/** Base of everything the core creates: knows its class object and its core,
 *  and keeps a weak pointer to itself so that it can share the tree's ownership. */
class Object : public std::enable_shared_from_this<Object>
{
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::shared_ptr<Class> GetClass() const { return mClass.lock(); }
    void SetClass(const std::shared_ptr<Class>& cls) { mClass = cls; }

    std::shared_ptr<Core> GetCore() const { return mCore.lock(); }
    void SetCore(const std::weak_ptr<Core>& core) { mCore = core; }

    std::weak_ptr<Object> GetSelf() { return weak_from_this(); }

    /** The core's log server; a silent one when the object has no core. */
    LogServer& GetLog() const;
    /** The core's script server, or nullptr. */
    std::shared_ptr<ScriptServer> GetScript() const;

    /** Calls the script function `name` of this object's class (or of a base class).
     *  False when the object has no class or the class has no such function. */
    bool Invoke(const std::string& name, const ParameterList& in, ScriptValue& out);

private:
    std::weak_ptr<Class> mClass;
    std::weak_ptr<Core> mCore;
};

} // namespace zeitgeist

#endif
