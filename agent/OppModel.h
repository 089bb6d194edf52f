#ifndef AGENT_OPPMODEL_H
#define AGENT_OPPMODEL_H

#include "salt/Vector2f.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <memory>

class WorldModel;

/** Estimates about the other players for the tactic, computed on demand from the
 *  world model's current state; it keeps nothing of its own. Positions are in the
 *  field frame, distances in the field plane. An estimate that looks for an
 *  opponent and sees none answers the unseen marker (0, 0, -1). */
class OppModel : public zeitgeist::Leaf
{
public:
    /** Finds the agent's world model; without it the node stays, and an estimate stops the program. */
    void OnLink() override;
    void OnUnlink() override;

    /** The seen opponent nearest to point; of equally near ones the earlier in the list. */
    salt::Vector3f GetOppNearestTo(const salt::Vector2f& point) const;
    salt::Vector3f GetOppNearBall() const;
    /** The seen opponent nearest to the centre of the opponents' goal line. */
    salt::Vector3f GetOppGoaliePos() const;
    /** The more advanced of the first two opponent entries, as stored (seen or not). */
    salt::Vector3f GetOppForwardPos() const;
    /** Whether the opponents gather on the positive-y side (unseen ones count at y 0). */
    bool OppOnPositiveSide() const;

    /** The teammates (the agent included, unseen ones at their stored (0, 0)) by their
     *  distance to the ball's stop point; ties go to the lower uniform number. */
    salt::Vector2f GetNearestTeammatePos() const;
    salt::Vector2f GetFarthestTeammatePos() const;
    salt::Vector2f GetMiddleTeammatePos() const;

    /** Where on the opponents' goal line to aim a kick. */
    salt::Vector2f GetKickTarget() const;
    /** The side kick (+2 or -2) whose lane past the ball along heading (team frame,
     *  degrees) is free of opponents. */
    int ChooseFreeHeading(float heading) const;

    /** Whether the world model has built its player lists (it has been updated). */
    bool HasPlayerLists() const;

private:
    const WorldModel& WM() const;
    /** Opponent entry k (0..2); the unseen marker where the list holds none. */
    salt::Vector3f Opponent(unsigned k) const;
    salt::Vector2f TeammateAtDistance(float distance, const float (&distances)[3]) const;
    /** The 2-D distances of the three teammate entries to the ball's stop point. */
    void TeammateDistances(float (&distances)[3]) const;

    std::shared_ptr<WorldModel> mWM;
};

/** Class object: base "zeitgeist/Leaf" and the script functions getOppForwardPos,
 *  getOppGoaliePos and getOppNearBall. */
class Class_OppModel : public zeitgeist::Class
{
public:
    Class_OppModel() : Class("OppModel") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<OppModel>(); }
};

#endif // AGENT_OPPMODEL_H
