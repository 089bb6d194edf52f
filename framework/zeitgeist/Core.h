#ifndef ZEITGEIST_CORE_H
#define ZEITGEIST_CORE_H

#include <memory>
#include <string>

namespace zeitgeist
{

class Class;
class CoreContext;
class Leaf;
class LogServer;
class Node;
class Object;
class ScriptServer;
class FileServer;

/** The object tree: root node, class registry under "/classes/", node creation by class path. */
class Core : public std::enable_shared_from_this<Core>
{
public:
    /** A core with an empty root; use this, a Core must be owned by a shared pointer. */
    static std::shared_ptr<Core> Create();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    std::shared_ptr<Node> GetRoot() const { return mRoot; }

    /** The object at an absolute path ("/" separated, empty segments ignored), or nullptr. */
    std::shared_ptr<Leaf> Get(const std::string& path) const;
    /** As Get, with relative paths taken from base. */
    std::shared_ptr<Leaf> Get(const std::string& path, const std::shared_ptr<Leaf>& base) const;
    bool Exists(const std::string& path) const { return Get(path) != nullptr; }

    /** Installs a class object at "/classes/" + directory + its name and runs its class definition. */
    bool RegisterClassObject(const std::shared_ptr<Class>& cls, const std::string& directory);
    /** The class object of a class path such as "zeitgeist/Leaf" or "TrainSystem". */
    std::shared_ptr<Class> GetClass(const std::string& classPath) const;

    /** A new object of the class path, or nullptr (logged) when the class is unknown or abstract. */
    std::shared_ptr<Object> New(const std::string& classPath);

    /** Attaches leaf at path (relative paths from base), creating missing parent nodes;
     *  the last segment names it. False (logged) if the path is taken or blocked by a leaf. */
    bool Install(const std::shared_ptr<Leaf>& leaf, const std::string& path,
                 const std::shared_ptr<Leaf>& base = nullptr);
    /** Unlinks and drops the object at path (relative paths from base). */
    bool Delete(const std::string& path, const std::shared_ptr<Leaf>& base = nullptr);

    std::shared_ptr<CoreContext> CreateContext();

    std::shared_ptr<LogServer> GetLogServer() const { return mLogServer; }
    void SetLogServer(const std::shared_ptr<LogServer>& log) { mLogServer = log; }
    std::shared_ptr<ScriptServer> GetScriptServer() const { return mScriptServer.lock(); }
    void SetScriptServer(const std::shared_ptr<ScriptServer>& script) { mScriptServer = script; }
    std::shared_ptr<FileServer> GetFileServer() const { return mFileServer.lock(); }
    void SetFileServer(const std::shared_ptr<FileServer>& file) { mFileServer = file; }

    /** Counts changes of the tree, so that cached paths know when to look again. */
    unsigned long GetTreeVersion() const { return mTreeVersion; }
    void TouchTree() { ++mTreeVersion; }

    /** Unlinks the whole tree depth-first while the core is still alive. */
    void Shutdown();

private:
    Core() = default;
    std::shared_ptr<Node> GetOrCreateDirectory(const std::string& path, const std::shared_ptr<Leaf>& base);

    std::shared_ptr<Node> mRoot;
    std::shared_ptr<LogServer> mLogServer;
    std::weak_ptr<ScriptServer> mScriptServer;
    std::weak_ptr<FileServer> mFileServer;
    unsigned long mTreeVersion = 0;
};

} // namespace zeitgeist

#endif
