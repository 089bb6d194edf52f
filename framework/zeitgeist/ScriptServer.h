#ifndef ZEITGEIST_SCRIPTSERVER_H
#define ZEITGEIST_SCRIPTSERVER_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"
#include "zeitgeist/ScriptValue.h"

#include <map>
#include <string>

namespace zeitgeist
{

/** Runs Ruby scripts and keeps the script variables ("Ns.Name").
 *
 * Ruby reaches the object tree through the global functions new(classPath,
 * nodePath), get(path), exists(path), delete(path), run(file) and
 * createVariable(ns, name, value); a node handed to Ruby holds it weakly and
 * answers its class's script functions as methods (Integer, Float, true/false,
 * String or Symbol and Array arguments become a ParameterList; the script value
 * comes back, nil for none). A call on a deleted node, an unknown script function
 * (NoMethodError) or an argument without parameter form raises a Ruby error. A
 * Ruby error (an `exit` included) is logged with its file and line and fails the
 * run; it never ends the process.
 *
 * Ruby is started once per process, by the first script server, and is never
 * shut down: what scripts leave in Ruby itself (global variables, methods,
 * constants) is shared by every script server of the process. The global
 * functions act on the script server whose Run or Eval is executing (the
 * innermost one when they nest), so each of several successive cores reaches
 * its own tree. Script variables belong to their script server. Ruby must only
 * be used from one thread. Starting Ruby leaves the process's signal handling as
 * it was, except for SIGCHLD and SIGVTALRM, which Ruby needs itself.
 */
class ScriptServer : public Leaf
{
public:
    ScriptServer();
    ~ScriptServer() override;

    /** Runs a script file, found through the file server when relative. */
    bool Run(const std::string& fileName);
    /** Evaluates Ruby code. */
    bool Eval(const std::string& code);
    /** Evaluates Ruby code and converts its result to a script value; false (result
     *  unchanged) also when the result has none, such as an Array. */
    bool Eval(const std::string& code, ScriptValue& result);

    /** Creates or replaces the variable "Ns.Name". */
    void CreateVariable(const std::string& name, int value);
    void CreateVariable(const std::string& name, float value);
    void CreateVariable(const std::string& name, bool value);
    void CreateVariable(const std::string& name, const std::string& value);

    /** Typed reads of "Ns.Name"; false (out unchanged) when it is unset or of
     *  another type. A float read accepts an int. */
    bool GetVariable(const std::string& name, int& out) const;
    bool GetVariable(const std::string& name, float& out) const;
    bool GetVariable(const std::string& name, bool& out) const;
    bool GetVariable(const std::string& name, std::string& out) const;

private:
    std::map<std::string, ScriptValue> mVariables;
};

/** Script functions of the script server, if any, are declared here. */
class Class_ScriptServer : public Class
{
public:
    Class_ScriptServer() : Class("ScriptServer") {}
    void DefineClass() override;

protected:
    std::shared_ptr<Object> CreateInstance() const override { return std::make_shared<ScriptServer>(); }
};

} // namespace zeitgeist

#endif
