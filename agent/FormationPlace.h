#ifndef AGENT_FORMATIONPLACE_H
#define AGENT_FORMATIONPLACE_H

#include "agent/worldmodel/FieldScale.h"
#include "salt/Vector3f.h"

#include <cstddef>

/** A row of a formation table: a uniform number's place in the team frame, written
 *  for a 12 x 8 field. */
struct FormationPlace
{
    using Tie = FieldScale::Tie;

    int unum;
    float x;
    float y;
    Tie tie = Tie::Field;
};

/** The place of unum in table on the field of scale; a number not listed stands at (0, 0). */
template <std::size_t N>
salt::Vector3f PlaceOf(const FormationPlace (&table)[N], int unum, const FieldScale& scale)
{
    for (const FormationPlace& place : table)
    {
        if (place.unum == unum)
        {
            return scale.Place(salt::Vector3f(place.x, place.y, 0.0f), place.tie);
        }
    }
    return salt::Vector3f();
}

#endif // AGENT_FORMATIONPLACE_H
