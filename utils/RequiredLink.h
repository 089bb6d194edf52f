#ifndef UTILS_REQUIREDLINK_H
#define UTILS_REQUIREDLINK_H

/** Ends the program with exit status 1 after one line on standard error naming,
 *  like a failed assertion, the missing member, the source file, the line and
 *  the function; but with no abort() and no core dump. It stays in release
 *  builds: going on without a required node would only crash later. */
[[noreturn]] void StopForMissingLink(const char* member, const char* file, int line, const char* function);

/** Stops the program when the required link member is empty. */
#define REQUIRE_LINK(member)                                                         \
    do                                                                               \
    {                                                                                \
        if (!(member))                                                               \
        {                                                                            \
            StopForMissingLink(#member, __FILE__, __LINE__, __PRETTY_FUNCTION__);    \
        }                                                                            \
    } while (false)

#endif // UTILS_REQUIREDLINK_H
