#include "utils/RequiredLink.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
/** file as a path in the source tree. The compiler names it as it was given:
 *  absolute, or relative to the build folder when a compiler cache rewrote it. */
std::string InSourceTree(std::string file)
{
    const std::string root = ZARVON_SOURCE_DIR "/";
    if (file.rfind(root, 0) == 0)
    {
        return file.substr(root.size());
    }
    while (file.rfind("../", 0) == 0)
    {
        file.erase(0, 3);
    }
    return file;
}
} // namespace

void StopForMissingLink(const char* member, const char* file, int line, const char* function)
{
    std::cout.flush();
    std::cerr << InSourceTree(file) << ':' << line << ": " << function << ": Assertion `" << member << "' failed."
              << std::endl;
    std::fflush(nullptr);
    // _Exit: nothing of the half-built tree may run its destructors now.
    std::_Exit(EXIT_FAILURE);
}
