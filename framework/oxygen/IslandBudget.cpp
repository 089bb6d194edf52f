/*
 * Bounds the size of ODE solver islands. Contact joints are first noted during collision. Settle
 * then groups the bodies linked by joints, totals the solver rows of each island of groups joined
 * by those contacts, and handles any island over the limit. There it disables the noted contacts
 * and hands a few capped, one-sided replacements per pair of groups to the caller's function.
 * Settle clears all state at the end, so each step starts afresh.
 */
#include "oxygen/IslandBudget.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

namespace oxygen
{

namespace
{
/** Rows a joint adds to the solver: a hinge's five constraints and its motor. */
constexpr int kJointRows = 6;
/** Rows a contact adds: the normal and two friction directions. */
constexpr int kContactRows = 3;

// Caps the depth of a replacement contact, so a deep overlap inside a pile cannot ask for a large
// correction.
dContact Capped(dContact contact)
{
    contact.geom.depth = std::min<dReal>(contact.geom.depth, IslandBudget::kPileContactDepth);
    return contact;
}

dContact Flipped(dContact contact)
{
    // The second copy is seen from the other geom, so its normal points the other way and the two
    // geoms trade places.
    for (dReal& n : contact.geom.normal)
    {
        n = -n;
    }
    std::swap(contact.geom.g1, contact.geom.g2);
    return contact;
}
} // namespace

void IslandBudget::Note(dJointID joint, const dContact& contact, dGeomID geom1, dGeomID geom2)
{
    // The groups are resolved later in Settle; -1 means not yet known.
    mNoted.push_back({joint, contact, geom1, geom2, -1, -1});
}

void IslandBudget::Settle(const CreateOneSided& create)
{
    for (Noted& noted : mNoted)
    {
        noted.group1 = GroupOf(dGeomGetBody(noted.geom1));
        noted.group2 = GroupOf(dGeomGetBody(noted.geom2));
    }
    // Each island total starts from its group's own rows. Totals are kept only at the union-find
    // roots.
    std::vector<int> islandRows(mGroupRows);
    for (const Noted& noted : mNoted)
    {
        const int a = FindIsland(noted.group1);
        const int b = FindIsland(noted.group2);
        // A merge puts b under a and moves b's total to a, and each contact then adds three rows.
        // For example, groups of 60 and 42 rows joined by two contacts form one island of 108.
        if (a != b)
        {
            mIslandParent[b] = a;
            islandRows[a] += islandRows[b];
        }
        islandRows[a] += kContactRows;
    }
    std::map<std::pair<int, int>, std::vector<const Noted*>> pileContacts;
    for (const Noted& noted : mNoted)
    {
        // After the loop above, both groups of a contact share one island, so checking group1's
        // island is enough.
        if (islandRows[FindIsland(noted.group1)] > kMaxIslandRows)
        {
            dJointDisable(noted.joint);
            // minmax makes the key ignore order, so contacts between groups 2 and 5 and between 5
            // and 2 share one bucket.
            pileContacts[std::minmax(noted.group1, noted.group2)].push_back(&noted);
        }
    }
    for (auto& [groups, contacts] : pileContacts)
    {
        const std::size_t kept = std::min(contacts.size(), kPileContactsPerPair);
        // Only the deepest contacts are sorted to the front. The rest stay disabled with no
        // replacement.
        std::partial_sort(contacts.begin(), contacts.begin() + kept, contacts.end(),
                          [](const Noted* a, const Noted* b) { return a->contact.geom.depth > b->contact.geom.depth; });
        for (std::size_t i = 0; i < kept; ++i)
        {
            // Each kept contact is handed to create twice, once for each of its geoms.
            create(Capped(contacts[i]->contact), contacts[i]->geom1);
            create(Capped(Flipped(contacts[i]->contact)), contacts[i]->geom2);
        }
    }
    // Clearing the state here makes the next step's groups come from its own joints.
    mNoted.clear();
    mGroups.clear();
    mGroupRows.clear();
    mIslandParent.clear();
}

int IslandBudget::GroupOf(dBodyID body)
{
    if (const auto found = mGroups.find(body); found != mGroups.end())
    {
        return found->second;
    }
    // Group ids count up from 0 and index mGroupRows and mIslandParent, which are pushed together
    // below.
    const int group = static_cast<int>(mGroupRows.size());
    int rows = 0;
    std::unordered_set<dJointID> counted;
    std::vector<dBodyID> open{body};
    // The start body is marked before the search, so a loop of joints back to it does not queue it
    // again.
    mGroups[body] = group;
    while (!open.empty())
    {
        const dBodyID current = open.back();
        open.pop_back();
        for (int i = 0; i < dBodyGetNumJoints(current); ++i)
        {
            const dJointID joint = dBodyGetJoint(current, i);
            if (!counted.insert(joint).second)
            {
                continue;
            }
            // a contact between two groups counts towards their island instead
            const bool contact = dJointGetType(joint) == dJointTypeContact;
            if (contact && dJointGetBody(joint, 0) != nullptr && dJointGetBody(joint, 1) != nullptr)
            {
                continue;
            }
            // A contact with the static world adds rows but joins no other body, so only the other
            // joint types are followed below.
            rows += contact ? kContactRows : kJointRows;
            for (int end = 0; end < 2 && !contact; ++end)
            {
                const dBodyID other = dJointGetBody(joint, end);
                if (other != nullptr && mGroups.emplace(other, group).second)
                {
                    open.push_back(other);
                }
            }
        }
    }
    mGroupRows.push_back(rows);
    mIslandParent.push_back(group);
    return group;
}

int IslandBudget::FindIsland(int group)
{
    while (mIslandParent[group] != group)
    {
        // Path halving: each step links the group to its grandparent, which shortens later
        // searches.
        mIslandParent[group] = mIslandParent[mIslandParent[group]];
        group = mIslandParent[group];
    }
    return group;
}

} // namespace oxygen
