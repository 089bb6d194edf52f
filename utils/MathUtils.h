#ifndef UTILS_MATHUTILS_H
#define UTILS_MATHUTILS_H

#include "salt/Matrix.h"
#include "salt/Vector2f.h"
#include "salt/Vector3f.h"

// Numeric helpers shared by the kinematics, the world model and the skills.
// Stateless, single precision, silent. Angles are in radians except for Atan2Deg.

// --- rotation helpers on the rotation part of a salt::Matrix ---

/** Whether every rotation element is within 0.001 of the identity's. */
bool IsIdentityRotation(const salt::Matrix& m);

/** The rotation about axis by angle: I + sin K + (1 - cos) K^2 with K the cross-product
 *  matrix of the axis as given (not normalised). Every other element, M(3,3) included, is 0. */
salt::Matrix Rodrigues(const salt::Vector3f& axis, float angle);

/** The angular vector (unit axis times angle) of the rotation part of r;
 *  zero for the identity and for a matrix whose trace is no rotation's. */
salt::Vector3f Rot2Omega(const salt::Matrix& r);

/** Inverts the rotation part in place and resets the fourth row and column to the
 *  identity's; false, with m unchanged, when |det| < 0.0001. */
bool InvertRotation(salt::Matrix& m);

/** The angles of m read as Rz(yaw) * Ry(pitch) * Rx(roll). */
float GetYawFromMatrix(const salt::Matrix& m);
float GetPitchFromMatrix(const salt::Matrix& m);
float GetRollFromMatrix(const salt::Matrix& m);

// --- least squares; matrices are dense float arrays stored row by row ---

/** Minimum-norm least-squares solution x[n] of A x = b (A m x n, b[m]), ignoring singular
 *  values below a millionth of the largest. False, with x untouched, when the
 *  decomposition fails. The inputs are not changed. */
bool SolveLeastSquares(float* x, const float* a, const float* b, int m, int n);

/** Golub-Reinsch singular value decomposition A = U diag(w) V^T: a (m x n) is replaced
 *  by U, w[n] and v (n x n) are written. False when a singular value does not converge
 *  within 30 iterations. The singular values are not sorted. */
bool SvdDecompose(float* a, int m, int n, float* w, float* v);

/** x[n] = V diag(1/w) U^T b, taking 1/w as 0 where w is 0. */
void SvdBackSubstitute(const float* u, const float* w, const float* v, int m, int n,
                       const float* b, float* x);

// --- 2-D geometry; only x and y are read ---

/** x and y of v: its projection onto the field plane. */
inline salt::Vector2f XYOf(const salt::Vector3f& v)
{
    return salt::Vector2f(v.x(), v.y());
}

/** (a - o) x (b - o): positive when b lies to the left of the direction from o to a. */
float Cross2D(const salt::Vector2f& o, const salt::Vector2f& a, const salt::Vector2f& b);

/** (a - o) . (b - o) */
float Dot2D(const salt::Vector2f& o, const salt::Vector2f& a, const salt::Vector2f& b);

/** Signed length of the projection of p - a onto the direction from a to b; 0 when a = b. */
float ProjectionLength2D(const salt::Vector2f& p, const salt::Vector2f& a, const salt::Vector2f& b);

/** Signed distance of p from the line through a and b, positive on the left of the direction
 *  from a to b; foot receives the foot of the perpendicular. When a = b there is no line:
 *  the distance is |p - a| and the foot is a. */
float PointLineDistance(const salt::Vector2f& p, const salt::Vector2f& a, const salt::Vector2f& b,
                        salt::Vector2f& foot);

/** Whether p projects strictly inside the segment from a to b and lies strictly closer
 *  than tolerance to its line; false for a degenerate segment. */
bool IsNearSegment(const salt::Vector2f& p, const salt::Vector2f& a, const salt::Vector2f& b,
                   float tolerance);

/** The direction of v in degrees, in [-180, 180]. */
float Atan2Deg(const salt::Vector2f& v);

#endif // UTILS_MATHUTILS_H
