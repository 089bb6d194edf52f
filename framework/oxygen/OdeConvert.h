#ifndef OXYGEN_ODECONVERT_H
#define OXYGEN_ODECONVERT_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"

#include <ode/ode.h>

#include <cmath>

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

/** A rotation in ODE's layout from the rotation part of m, made orthonormal in
 *  dReal: a pose composed in float is a rotation only to about 1e-7, and ODE
 *  keeps the matrix it is given (its rows scaled to length 1, not made
 *  orthogonal) until the next step, so that poses read back and composed again
 *  without a step between (beams realised in one cycle) doubled the error each
 *  time, until rows nearly parallel made ODE abort. The first row keeps its
 *  direction, the second loses its part along the first, the third is their
 *  cross product. */
inline void FromRotation(const salt::Matrix& m, dMatrix3 r)
{
    dVector3 x = {m(0, 0), m(0, 1), m(0, 2), 0};
    dVector3 y = {m(1, 0), m(1, 1), m(1, 2), 0};
    const dReal xLength = std::sqrt(dCalcVectorDot3(x, x));
    for (int col = 0; col < 3; ++col)
    {
        x[col] /= xLength;
    }
    const dReal along = dCalcVectorDot3(x, y);
    for (int col = 0; col < 3; ++col)
    {
        y[col] -= along * x[col];
    }
    const dReal yLength = std::sqrt(dCalcVectorDot3(y, y));
    for (int col = 0; col < 3; ++col)
    {
        y[col] /= yLength;
    }
    dVector3 z;
    dCalcVectorCross3(z, x, y);
    for (int col = 0; col < 3; ++col)
    {
        r[col] = x[col];
        r[4 + col] = y[col];
        r[8 + col] = z[col];
    }
    r[3] = r[7] = r[11] = 0;
}

} // namespace oxygen

#endif
