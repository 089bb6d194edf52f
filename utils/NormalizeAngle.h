#ifndef UTILS_NORMALIZEANGLE_H
#define UTILS_NORMALIZEANGLE_H

/** An angle in degrees brought into [-180, 180], with the result of subtracting
 *  360 while it is above 180 and then adding 360 while it is below -180 (so 540
 *  gives 180 and -540 gives -180), but in constant time: a huge angle costs no
 *  more than a small one. A value that is not finite stays not finite. */
double NormalizeAngle(double degrees);

#endif // UTILS_NORMALIZEANGLE_H
