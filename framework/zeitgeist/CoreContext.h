#ifndef ZEITGEIST_CORECONTEXT_H
#define ZEITGEIST_CORECONTEXT_H

#include <memory>
#include <string>

namespace zeitgeist
{

class Core;
class Leaf;

/** A working position in the tree: creates and installs nodes, with relative
 *  paths taken from the current object (the root at first). */
class CoreContext
{
public:
    explicit CoreContext(std::shared_ptr<Core> core);

    /** Creates an object of classPath and installs it at path; nullptr (logged) on failure. */
    std::shared_ptr<Leaf> New(const std::string& classPath, const std::string& path);
    bool Install(const std::shared_ptr<Leaf>& leaf, const std::string& path);
    std::shared_ptr<Leaf> Get(const std::string& path) const;
    bool Delete(const std::string& path);

    /** Makes the object at path the current object; false when there is none. */
    bool Select(const std::string& path);
    std::shared_ptr<Leaf> GetObject() const { return mObject; }
    std::shared_ptr<Core> GetCore() const { return mCore; }

private:
    std::shared_ptr<Core> mCore;
    std::shared_ptr<Leaf> mObject;
};

} // namespace zeitgeist

#endif
