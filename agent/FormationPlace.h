#ifndef AGENT_FORMATIONPLACE_H
#define AGENT_FORMATIONPLACE_H

#include "agent/worldmodel/FieldScale.h"
#include "salt/Vector3f.h"

#include <cstddef>

/** A row of a formation table: a uniform number's place in the team frame, written
 *  for a 12 x 8 field. */
struct FormationPlace
{
    /** What the place keeps its distance to on a field of another size. */
    enum class Tie
    {
        /** the field: the place grows with it */
        Field,
        /** the ball on the centre spot (the kick-off taker and its neighbours): metres as written */
        CentreSpot,
        /** the own goal line (the keeper in front of its goal): x keeps its metres from that line */
        GoalLine
    };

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
            const salt::Vector3f written(place.x, place.y, 0.0f);
            switch (place.tie)
            {
            case FormationPlace::Tie::CentreSpot: return written;
            case FormationPlace::Tie::GoalLine: return salt::Vector3f(scale.ByGoalLine(place.x), scale.Y(place.y), 0.0f);
            case FormationPlace::Tie::Field: break;
            }
            return scale.Place(written);
        }
    }
    return salt::Vector3f();
}

#endif // AGENT_FORMATIONPLACE_H
