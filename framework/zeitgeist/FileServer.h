#ifndef ZEITGEIST_FILESERVER_H
#define ZEITGEIST_FILESERVER_H

#include "zeitgeist/Leaf.h"

#include <string>
#include <vector>

namespace zeitgeist
{

/** Finds the data files (scripts, scenes) named by relative paths.
 *
 * A relative name is searched, in order, in the current directory, in the build
 * tree's data directory (found from the executable's own path and the
 * application's relative path prefix, then the one compiled in) and in the
 * installed data directory. Absolute names are taken as they are.
 */
class FileServer : public Leaf
{
public:
    FileServer();

    /** Sets the relative path prefix that leads from the executable's folder to the tree holding "data/". */
    void SetRelPathPrefix(const std::string& prefix);
    const std::vector<std::string>& GetSearchPaths() const { return mSearchPaths; }

    /** The path of an existing regular file, or an empty string. */
    std::string Locate(const std::string& name) const;

private:
    void BuildSearchPaths(const std::string& prefix);

    std::vector<std::string> mSearchPaths;
};

} // namespace zeitgeist

#endif
