#ifndef OXYGEN_ODECONVERT_H
#define OXYGEN_ODECONVERT_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"

#include <ode/ode.h>

namespace oxygen
{

/** Conversions between ODE's arrays (dReal vectors, row-major 3x4 rotations)
 *  and the salt types. */

inline salt::Vector3f ToVector(const dReal* v)
{
    return salt::Vector3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

/** A rotation matrix without translation from ODE's 3x4 row-major layout. */
inline salt::Matrix ToRotation(const dReal* r)
{
    salt::Matrix m;
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            m(row, col) = static_cast<float>(r[4 * row + col]);
        }
    }
    return m;
}

inline void FromRotation(const salt::Matrix& m, dMatrix3 r)
{
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            r[4 * row + col] = m(row, col);
        }
        r[4 * row + 3] = 0;
    }
}

} // namespace oxygen

#endif
