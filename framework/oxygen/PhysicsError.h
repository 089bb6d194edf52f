#ifndef OXYGEN_PHYSICSERROR_H
#define OXYGEN_PHYSICSERROR_H

#include <stdexcept>

namespace oxygen
{

/** An error that ODE found inside the physics (a failed internal check, a bad
 *  argument), thrown where ODE would abort the process, so that a program can
 *  say so and end in order. */
class PhysicsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    /** Makes ODE's error and debug reports throw a PhysicsError. */
    static void InstallHandlers();
};

} // namespace oxygen

#endif
