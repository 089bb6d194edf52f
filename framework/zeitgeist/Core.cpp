/*
 * Resolves and edits the object tree by slash-separated paths. SplitPath turns a path into
 * segments and Step follows one segment. Get, GetOrCreateDirectory and Install start at the root
 * for absolute paths or when no base is given, else at the base. Class objects live under
 * "/classes/", so New finds a class by path and asks it for an instance. Errors go to the log
 * server, or to the silent log when none is set.
 */
#include "zeitgeist/Core.h"

#include "zeitgeist/Class.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"

#include <vector>

namespace zeitgeist
{

namespace
{
const std::string kClassRoot = "/classes/";

// Empty segments are dropped: "/a//b/" gives {"a", "b"}, and "" or "/" give no segments.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> segments;
    std::string::size_type start = 0;
    while (start <= path.size())
    {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
        {
            end = path.size();
        }
        if (end > start)
        {
            segments.emplace_back(path, start, end - start);
        }
        start = end + 1;
    }
    return segments;
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::shared_ptr<Leaf> Step(const std::shared_ptr<Leaf>& from, const std::string& segment)
{
    if (segment == ".")
    {
        return from;
    }
    if (segment == "..")
    {
        // The root has no parent, so ".." at the root makes the whole lookup fail.
        return from->GetParent();
    }
    return from->GetChild(segment);
}
} // namespace

std::shared_ptr<Core> Core::Create()
{
    // new is needed because the constructor is private, which make_shared cannot reach.
    std::shared_ptr<Core> core(new Core());
    core->mRoot = std::make_shared<Node>();
    core->mRoot->SetCore(core);
    return core;
}

Core::~Core() = default;

std::shared_ptr<Leaf> Core::Get(const std::string& path) const
{
    return Get(path, nullptr);
}

std::shared_ptr<Leaf> Core::Get(const std::string& path, const std::shared_ptr<Leaf>& base) const
{
    // A relative path without a base is taken from the root, so "a/b" and "/a/b" then agree.
    std::shared_ptr<Leaf> current = (IsAbsolute(path) || !base) ? std::shared_ptr<Leaf>(mRoot) : base;
    for (const auto& segment : SplitPath(path))
    {
        current = Step(current, segment);
        if (!current)
        {
            return nullptr;
        }
    }
    return current;
}

bool Core::RegisterClassObject(const std::shared_ptr<Class>& cls, const std::string& directory)
{
    if (!cls)
    {
        return false;
    }
    cls->SetCore(shared_from_this());
    if (!Install(cls, kClassRoot + directory + cls->GetName()))
    {
        return false;
    }
    // DefineClass runs only after a successful install, so a name clash leaves the class
    // undefined.
    cls->DefineClass();
    return true;
}

std::shared_ptr<Class> Core::GetClass(const std::string& classPath) const
{
    return std::dynamic_pointer_cast<Class>(Get(kClassRoot + classPath));
}

std::shared_ptr<Object> Core::New(const std::string& classPath)
{
    auto cls = GetClass(classPath);
    if (!cls)
    {
        LogServer::Of(mLogServer).Error() << "(Core) ERROR: unknown class '" << classPath << "'\n";
        return nullptr;
    }
    auto object = cls->Create();
    if (!object)
    {
        LogServer::Of(mLogServer).Error() << "(Core) ERROR: cannot create an object of class '" << classPath
                                          << "'\n";
    }
    return object;
}

std::shared_ptr<Node> Core::GetOrCreateDirectory(const std::string& path, const std::shared_ptr<Leaf>& base)
{
    std::shared_ptr<Leaf> current = (IsAbsolute(path) || !base) ? std::shared_ptr<Leaf>(mRoot) : base;
    for (const auto& segment : SplitPath(path))
    {
        std::shared_ptr<Leaf> next = Step(current, segment);
        if (!next)
        {
            // Missing segments become new Nodes, but only below a Node; if the walk reaches a
            // plain leaf, the call yields nullptr.
            auto node = std::dynamic_pointer_cast<Node>(current);
            if (!node)
            {
                return nullptr;
            }
            auto directory = std::make_shared<Node>(segment);
            node->AddChildReference(directory);
            next = directory;
        }
        current = next;
    }
    return std::dynamic_pointer_cast<Node>(current);
}

bool Core::Install(const std::shared_ptr<Leaf>& leaf, const std::string& path, const std::shared_ptr<Leaf>& base)
{
    if (!leaf)
    {
        return false;
    }
    const std::vector<std::string> segments = SplitPath(path);
    if (segments.empty())
    {
        LogServer::Of(mLogServer).Error() << "(Core) ERROR: cannot install at '" << path << "'\n";
        return false;
    }
    // The directory part keeps the path's absoluteness: "/a/b/c" gives "/a/b/" and the name "c",
    // while "c" alone gives "", which resolves to base or root.
    std::string directoryPath = IsAbsolute(path) ? "/" : "";
    for (std::size_t i = 0; i + 1 < segments.size(); ++i)
    {
        directoryPath += segments[i] + "/";
    }
    auto directory = GetOrCreateDirectory(directoryPath, base);
    if (!directory)
    {
        LogServer::Of(mLogServer).Error() << "(Core) ERROR: a leaf blocks the path '" << path << "'\n";
        return false;
    }
    if (directory->GetChild(segments.back()))
    {
        LogServer::Of(mLogServer).Error() << "(Core) ERROR: '" << path << "' exists already\n";
        return false;
    }
    // The leaf is renamed to the last segment, so its former name does not matter.
    leaf->SetName(segments.back());
    directory->AddChildReference(leaf);
    return true;
}

bool Core::Delete(const std::string& path, const std::shared_ptr<Leaf>& base)
{
    auto leaf = Get(path, base);
    // The root cannot be deleted; "/" resolves to it.
    if (!leaf || leaf == mRoot)
    {
        return false;
    }
    leaf->Unlink();
    return true;
}

std::shared_ptr<CoreContext> Core::CreateContext()
{
    return std::make_shared<CoreContext>(shared_from_this());
}

void Core::Shutdown()
{
    if (mRoot)
    {
        // Only the children are unlinked; the root stays as an empty tree.
        mRoot->UnlinkChildren();
    }
}

} // namespace zeitgeist
