#include "utils/RequiredLink.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

void StopForMissingLink(const char* member, const char* file, int line, const char* function)
{
    std::cout.flush();
    std::cerr << file << ':' << line << ": " << function << ": Assertion `" << member << "' failed."
              << std::endl;
    std::fflush(nullptr);
    // _Exit: nothing of the half-built tree may run its destructors now.
    std::_Exit(EXIT_FAILURE);
}
