#ifndef AGENT_FIELDSCALE_H
#define AGENT_FIELDSCALE_H

#include "salt/Vector2f.h"
#include "salt/Vector3f.h"

#include <cmath>

/** Carries places and zone lines written for a field 12 m long and 8 m wide, with
 *  a goal 1.4 m wide, to the field in play: x by its length / 12, y by its width / 8;
 *  a place tied to a goal line keeps its metres from that line, and a distance
 *  tied to the goal's width grows with the goal. On a 12 x 8 field every number
 *  stays exactly as written. Distances tied to the robot or the ball are metres on
 *  any field and do not come through here. */
class FieldScale
{
public:
    /** The field the places are written for. */
    static constexpr float kWrittenLength = 12.0f;
    static constexpr float kWrittenWidth = 8.0f;
    static constexpr float kWrittenGoalWidth = 1.4f;
    /** The ball's place at the own goal kick as written (team frame, on the goals'
     *  centre line): the league's server puts it 1 m in front of the goal line on
     *  every field, so it is tied to the goal line. */
    static constexpr float kWrittenGoalKickX = -5.0f;

    /** What a written place keeps its distance to on a field of another size. */
    enum class Tie
    {
        /** the field: the place grows with it */
        Field,
        /** the ball on the centre spot (the kick-off taker and its neighbours): metres as written */
        CentreSpot,
        /** the goal line at its end (the keeper in front of its goal): x keeps its metres from that line */
        GoalLine
    };

    /** Leaves every number as written. */
    FieldScale() = default;
    /** The field of the given sizes; a size that is no positive number (the world
     *  model's -1 before it has read the field) leaves what depends on it as written. */
    FieldScale(float length, float width, float goalWidth);

    float X(float x) const { return x * mX; }
    float Y(float y) const { return y * mY; }
    salt::Vector2f Place(const salt::Vector2f& p) const { return salt::Vector2f(X(p.x()), Y(p.y())); }
    /** z stays: heights do not grow with the field. */
    salt::Vector3f Place(const salt::Vector3f& p) const { return salt::Vector3f(X(p.x()), Y(p.y()), p.z()); }
    /** A written place kept at its distance to what it is tied to; z stays. */
    salt::Vector2f Place(const salt::Vector2f& p, Tie tie) const;
    salt::Vector3f Place(const salt::Vector3f& p, Tie tie) const;
    /** An x written near an end of the field, as far from that end's goal line here. */
    float ByGoalLine(float x) const { return x + std::copysign(mEndShift, x); }
    /** A distance across the goal, such as from its centre line to near a post. */
    float ByGoal(float y) const { return y * mGoal; }

private:
    float mX = 1.0f;
    float mY = 1.0f;
    /** How much farther from the centre each goal line lies than written. */
    float mEndShift = 0.0f;
    float mGoal = 1.0f;
};

#endif // AGENT_FIELDSCALE_H
