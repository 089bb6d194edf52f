#ifndef UTILS_RIGIDFIT_H
#define UTILS_RIGIDFIT_H

#include "salt/Matrix.h"
#include "salt/Vector3f.h"

#include <vector>

// Rigid poses from measurements: the proper rotation nearest to a matrix that
// only nearly is one, and the pose that best maps one point set onto another.

/** Whether every element is finite. */
bool IsFinite(const salt::Matrix& m);
bool IsFinite(const salt::Vector3f& v);

/** The proper rotation (orthonormal, determinant +1) nearest to the rotation part of m
 *  in the least-squares sense, with m's translation and the identity's fourth row.
 *  False, with rotation untouched, when the decomposition fails or gives no finite result. */
bool NearestRotation(const salt::Matrix& m, salt::Matrix& rotation);

/** The rigid pose P (proper rotation R and translation) for which P x from[i] comes
 *  closest to to[i] in the least-squares sense, with to's z axis held near the
 *  direction up of from's frame: the sum minimised is sum |P x from[i] - to[i]|^2 +
 *  upWeight |R^T z - up|^2 (squared metres; a weight of 0 fits the points alone, up
 *  a unit vector). False, with pose untouched, for fewer than three pairs, lists of
 *  different sizes, points of to that lie on one line, or a result that is not finite. */
bool FitRigidPose(const std::vector<salt::Vector3f>& from, const std::vector<salt::Vector3f>& to,
                  const salt::Vector3f& up, float upWeight, salt::Matrix& pose);

/** Whether every point lies within tolerance of the line through the first point and
 *  the point farthest from it (always for fewer than three points). */
bool AreOnOneLine(const std::vector<salt::Vector3f>& points, float tolerance);

#endif // UTILS_RIGIDFIT_H
