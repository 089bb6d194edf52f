#ifndef ZEITGEIST_CLASS_H
#define ZEITGEIST_CLASS_H

#include "zeitgeist/Leaf.h"
#include "zeitgeist/ParameterList.h"
#include "zeitgeist/ScriptValue.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zeitgeist
{

/** A script function: takes the object and the argument list, returns a script value. */
using CmdProc = ScriptValue (*)(Object* obj, const ParameterList& in);

/** A class object: lives under "/classes/" + directory + name, knows its base
 *  class paths and script functions, and creates instances of its class. */
class Class : public Leaf
{
public:
    explicit Class(std::string name) : Leaf(std::move(name)) {}

    /** Declares base classes and script functions; run once, at registration. */
    virtual void DefineClass() {}

    /** A new instance with class and core set, or nullptr for an abstract class. */
    std::shared_ptr<Object> Create();

    void AddBaseClass(const std::string& classPath) { mBaseClasses.push_back(classPath); }
    void AddFunction(const std::string& name, CmdProc proc) { mFunctions.emplace_back(name, proc); }

    const std::vector<std::string>& GetBaseClasses() const { return mBaseClasses; }
    std::vector<std::string> GetFunctionNames() const;

    /** The script function of this class or, failing that, of its bases; nullptr if none. */
    CmdProc GetFunction(const std::string& name) const;

    /** The path under "/classes/" this class object is registered at, e.g. "zarvon/WorldModel". */
    std::string GetClassPath() const;

    /** Whether this class is, or derives from, the class at classPath. */
    bool SupportsClass(const std::string& classPath) const;

protected:
    /** The factory; the default creates nothing, as for an abstract class. */
    virtual std::shared_ptr<Object> CreateInstance() const { return nullptr; }

private:
    std::vector<std::shared_ptr<Class>> GetBaseClassObjects() const;

    std::vector<std::string> mBaseClasses;
    std::vector<std::pair<std::string, CmdProc>> mFunctions;
};

/** A class object whose factory makes a default-constructed T, with at most one
 *  base and no script functions of its own. */
template <class T> class ConcreteClass : public Class
{
public:
    explicit ConcreteClass(std::string name, std::string baseClass = "")
        : Class(std::move(name)), mBase(std::move(baseClass))
    {
    }

    void DefineClass() override
    {
        if (!mBase.empty())
        {
            AddBaseClass(mBase);
        }
    }

protected:
    std::shared_ptr<Object> CreateInstance() const override { return std::make_shared<T>(); }

private:
    std::string mBase;
};

} // namespace zeitgeist

#endif
