#ifndef AGENT_FORMATIONPLACE_H
#define AGENT_FORMATIONPLACE_H

#include "agent/worldmodel/FieldScale.h"
#include "salt/Vector3f.h"

#include <cstddef>

/** A row of a formation table: a uniform number's place in the team frame, written
 *  for a 12 x 8 field. */
struct FormationPlace
{
    int unum;
    float x;
    float y;
    /** A place beside the ball on the centre spot (the kick-off taker's and its
     *  neighbours') is near the ball on every field: metres as written. Every other
     *  place belongs to the field and grows with it. */
    bool byCentreSpot = false;
};

/** The place of unum in table on the field of scale; a number not listed stands at (0, 0). */
template <std::size_t N>
salt::Vector3f PlaceOf(const FormationPlace (&table)[N], int unum, const FieldScale& scale)
{
    for (const FormationPlace& place : table)
    {
        if (place.unum == unum)
        {
            const salt::Vector3f written(place.x, place.y, 0.0f);
            return place.byCentreSpot ? written : scale.Place(written);
        }
    }
    return salt::Vector3f();
}

#endif // AGENT_FORMATIONPLACE_H
