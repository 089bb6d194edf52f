#ifndef OXYGEN_ISLANDBUDGET_H
#define OXYGEN_ISLANDBUDGET_H

#include <ode/ode.h>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace oxygen
{

/** Keeps the islands of ODE's exact solver small enough to solve.
 *
 * Contacts between bodies of two jointed groups (two robots, a robot and the
 * ball) join the groups into one island. The exact solver's work grows with
 * the cube of an island's constraint rows, and robots built into each other
 * (beamed onto one spot, lying on each other) bring thousands of redundant
 * contacts: the step then takes seconds and its pivoting turns singular,
 * which leaves bodies with non-finite states. So such contacts are noted as
 * they are made, and once collision detection is done an island within the
 * budget keeps them; in a larger one, a pile, they are disabled, and only the
 * deepest few between each two groups come back, each pushing its own body
 * out of the other held still, so that every group of the pile is solved on
 * its own.
 */
class IslandBudget
{
public:
    /** Estimated constraint rows of an island that the exact solver takes as it is:
     *  three robots standing in contact (a robot's hinges and feet make about 150). */
    static constexpr int kMaxIslandRows = 500;
    /** Contacts kept between two groups of a pile: the deepest ones. */
    static constexpr std::size_t kPileContactsPerPair = 4;
    /** Depth (m) a pile's contact reports at most: the solver pushes a body out by
     *  a share of the depth each step, and robots built deep into each other would
     *  fly apart; so they part at a walking pace. */
    static constexpr dReal kPileContactDepth = 0.01;

    /** Creates a contact joint of geom's body against the world. */
    using CreateOneSided = std::function<void(const dContact& contact, dGeomID geom)>;

    /** Notes a contact joint made between the bodies of geom1 and geom2. */
    void Note(dJointID joint, const dContact& contact, dGeomID geom1, dGeomID geom2);

    /** Once every contact of the step is made: disables the noted contacts of
     *  each island over the budget and puts its pairs' deepest ones back one-sided.
     *  Forgets the noted contacts. */
    void Settle(const CreateOneSided& create);

private:
    struct Noted
    {
        dJointID joint;
        dContact contact;
        dGeomID geom1;
        dGeomID geom2;
        int group1;
        int group2;
    };

    /** The group of body: the bodies joined to it by joints other than contacts;
     *  its rows count those joints and its contacts with static geometry. */
    int GroupOf(dBodyID body);
    int FindIsland(int group);

    std::vector<Noted> mNoted;
    /** Per Release: each body's group, and each group's rows and island parent. */
    std::unordered_map<dBodyID, int> mGroups;
    std::vector<int> mGroupRows;
    std::vector<int> mIslandParent;
};

} // namespace oxygen

#endif
