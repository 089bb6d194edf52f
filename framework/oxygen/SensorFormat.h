#ifndef OXYGEN_SENSORFORMAT_H
#define OXYGEN_SENSORFORMAT_H

#include "salt/Vector3f.h"
#include "zeitgeist/ParameterList.h"

#include <string>

namespace oxygen
{

/** Pieces of the league server's perception format, shared by the perceptors. */

constexpr float kRadToDeg = 57.29577951308232f;

inline float ToDegrees(float radians)
{
    return radians * kRadToDeg;
}

/** Appends "(key value)". */
template <class T> void AddNamed(zeitgeist::ParameterList& list, const char* key, T value)
{
    zeitgeist::ParameterList& entry = list.AddList();
    entry.AddValue(key);
    entry.AddValue(std::move(value));
}

/** Appends "(key x y z)". */
inline void AddNamed(zeitgeist::ParameterList& list, const char* key, const salt::Vector3f& v)
{
    zeitgeist::ParameterList& entry = list.AddList();
    entry.AddValue(key);
    entry.AddValue(v.x());
    entry.AddValue(v.y());
    entry.AddValue(v.z());
}

} // namespace oxygen

#endif
