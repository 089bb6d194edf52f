/*
 * Builds the ordered directories in which Locate searches relative file names; the first existing
 * regular file wins, checked with stat. The list is rebuilt in full whenever the relative path
 * prefix changes.
 */
#include "zeitgeist/FileServer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace zeitgeist
{

namespace
{
std::string ExecutableDirectory()
{
    char buffer[PATH_MAX];
    // readlink does not terminate the buffer, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
    {
        return std::string();
    }
    std::string path(buffer, static_cast<std::size_t>(n));
    // Keeps the trailing slash: "/opt/x/bin/app" gives "/opt/x/bin/".
    return path.substr(0, path.rfind('/') + 1);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

FileServer::FileServer()
{
    BuildSearchPaths("");
}

void FileServer::SetRelPathPrefix(const std::string& prefix)
{
    BuildSearchPaths(prefix);
}

void FileServer::BuildSearchPaths(const std::string& prefix)
{
    mSearchPaths.clear();
    mSearchPaths.emplace_back("./");
    const std::string exeDir = ExecutableDirectory();
    if (!exeDir.empty())
    {
        mSearchPaths.push_back(exeDir + prefix + "data/");
    }
    mSearchPaths.emplace_back(ZARVON_DATA_DIR "/");
    mSearchPaths.emplace_back(ZARVON_INSTALL_DATA_DIR "/");
}

std::string FileServer::Locate(const std::string& name) const
{
    if (name.empty())
    {
        return std::string();
    }
    if (name.front() == '/')
    {
        return IsRegularFile(name) ? name : std::string();
    }
    for (const auto& directory : mSearchPaths)
    {
        const std::string path = directory + name;
        if (IsRegularFile(path))
        {
            return path;
        }
    }
    return std::string();
}

} // namespace zeitgeist
