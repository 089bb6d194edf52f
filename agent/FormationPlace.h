#ifndef AGENT_FORMATIONPLACE_H
#define AGENT_FORMATIONPLACE_H

#include "salt/Vector3f.h"

#include <cstddef>

/** A row of a formation table: a uniform number's place in the team frame. */
struct FormationPlace
{
    int unum;
    float x;
    float y;
};

/** The place of unum in table; a number not listed stands at (0, 0). */
template <std::size_t N> salt::Vector3f PlaceOf(const FormationPlace (&table)[N], int unum)
{
    for (const FormationPlace& place : table)
    {
        if (place.unum == unum)
        {
            return salt::Vector3f(place.x, place.y, 0.0f);
        }
    }
    return salt::Vector3f();
}

#endif // AGENT_FORMATIONPLACE_H
