#include "utils/RequiredLink.h"

#include <cstdlib>
#include <iostream>

void StopForMissingLink(const char* member, const char* file, int line, const char* function)
{
    std::cerr << file << ':' << line << ": " << function << ": Assertion `" << member << "' failed."
              << std::endl;
    std::abort();
}
