#include "oxygen/PhysicsError.h"

#include <ode/ode.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace oxygen
{

namespace
{
constexpr std::size_t kMaxReport = 512;

// ODE aborts when its handler returns, so the handler leaves by the throw
[[noreturn]] void ThrowPhysicsError(int number, const char* format, va_list arguments)
{
    char text[kMaxReport];
    std::vsnprintf(text, sizeof(text), format, arguments);
    throw PhysicsError("ODE error " + std::to_string(number) + ": " + text);
}
} // namespace

void PhysicsError::InstallHandlers()
{
    dSetErrorHandler(&ThrowPhysicsError);
    dSetDebugHandler(&ThrowPhysicsError);
}

} // namespace oxygen
