// Which contacts between jointed groups of bodies the exact solver gets as they
// are, and what a pile gets instead.
#include "oxygen/IslandBudget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <vector>

namespace
{

using oxygen::IslandBudget;

/** Rows the budget counts for a hinge and for a contact. */
constexpr int kHingeRows = 6;
constexpr int kContactRows = 3;
/** A robot's size: 22 bodies joined by 21 hinges. */
constexpr int kRobotBodies = 22;

/** An ODE world of chains of bodies joined by hinges, and the contacts between them. */
class IslandBudgetTest : public ::testing::Test
{
protected:
    struct OneSided
    {
        dContact contact;
        dGeomID geom;
    };

    IslandBudgetTest()
    {
        dInitODE2(0);
        mWorld = dWorldCreate();
        mContacts = dJointGroupCreate(0);
    }

    ~IslandBudgetTest() override
    {
        for (dGeomID geom : mGeoms)
        {
            dGeomDestroy(geom);
        }
        dJointGroupDestroy(mContacts);
        dWorldDestroy(mWorld);
    }

    /** A chain of count bodies, each with a geometry; its first body's geometry. */
    std::vector<dGeomID> AddChain(int count)
    {
        std::vector<dGeomID> geoms;
        dBodyID previous = nullptr;
        for (int i = 0; i < count; ++i)
        {
            const dBodyID body = dBodyCreate(mWorld);
            geoms.push_back(dCreateSphere(nullptr, 0.05));
            dGeomSetBody(geoms.back(), body);
            mGeoms.push_back(geoms.back());
            if (previous != nullptr)
            {
                const dJointID hinge = dJointCreateHinge(mWorld, nullptr);
                dJointAttach(hinge, previous, body);
            }
            previous = body;
        }
        return geoms;
    }

    /** A contact of the given depth between the bodies of two geometries, noted with the budget. */
    dJointID Touch(dGeomID geom1, dGeomID geom2, dReal depth)
    {
        dContact contact{};
        contact.geom.depth = depth;
        contact.geom.normal[2] = 1;
        contact.geom.g1 = geom1;
        contact.geom.g2 = geom2;
        const dJointID joint = dJointCreateContact(mWorld, mContacts, &contact);
        dJointAttach(joint, dGeomGetBody(geom1), dGeomGetBody(geom2));
        mBudget.Note(joint, contact, geom1, geom2);
        return joint;
    }

    /** Settles the budget; the one-sided contacts it made. */
    std::vector<OneSided> Settle()
    {
        std::vector<OneSided> made;
        mBudget.Settle([&made](const dContact& contact, dGeomID geom) { made.push_back({contact, geom}); });
        return made;
    }

    dWorldID mWorld = nullptr;
    dJointGroupID mContacts = nullptr;
    std::vector<dGeomID> mGeoms;
    IslandBudget mBudget;
};

struct IslandCase
{
    const char* name;
    /** Bodies of each chain; contacts join each chain to the next. */
    std::vector<int> chains;
    int contactsPerPair;
    bool pile;
};

class IslandSizeTest : public IslandBudgetTest, public ::testing::WithParamInterface<IslandCase>
{
};

TEST_P(IslandSizeTest, AnIslandOverTheBudgetBecomesAPile)
{
    const IslandCase& island = GetParam();
    std::vector<std::vector<dGeomID>> chains;
    for (int bodies : island.chains)
    {
        chains.push_back(AddChain(bodies));
    }
    std::vector<dJointID> joints;
    for (std::size_t i = 1; i < chains.size(); ++i)
    {
        for (int k = 0; k < island.contactsPerPair; ++k)
        {
            joints.push_back(Touch(chains[i - 1][k % chains[i - 1].size()], chains[i][k % chains[i].size()], 0.001));
        }
    }
    const std::vector<OneSided> made = Settle();
    for (dJointID joint : joints)
    {
        EXPECT_EQ(dJointIsEnabled(joint) != 0, !island.pile);
    }
    const std::size_t perPair = std::min<std::size_t>(island.contactsPerPair, IslandBudget::kPileContactsPerPair);
    EXPECT_EQ(made.size(), island.pile ? 2 * perPair * (chains.size() - 1) : 0u);
}

// a robot's hinges are 126 rows, each contact adds 3; the budget is 500
INSTANTIATE_TEST_SUITE_P(
    Islands, IslandSizeTest,
    ::testing::Values(IslandCase{"TwoRobotsTouching", {kRobotBodies, kRobotBodies}, 40, false},
                      IslandCase{"TwoRobotsBuiltIntoEachOther", {kRobotBodies, kRobotBodies}, 90, true},
                      IslandCase{"ThreeRobotsInARow", {kRobotBodies, kRobotBodies, kRobotBodies}, 10, false},
                      IslandCase{"FourRobotsInARow", {kRobotBodies, kRobotBodies, kRobotBodies, kRobotBodies}, 4, true},
                      IslandCase{"RobotAndBall", {kRobotBodies, 1}, 4, false}),
    [](const ::testing::TestParamInfo<IslandCase>& info) { return std::string(info.param.name); });

TEST_F(IslandBudgetTest, RowsOfTheIslandDecideNotOfTheWholeWorld)
{
    // two pairs of robots apart from each other: each pair fits, together they would not
    std::vector<dJointID> joints;
    for (int pair = 0; pair < 2; ++pair)
    {
        const auto a = AddChain(kRobotBodies);
        const auto b = AddChain(kRobotBodies);
        for (int k = 0; k < 30; ++k)
        {
            joints.push_back(Touch(a[k % kRobotBodies], b[k % kRobotBodies], 0.001));
        }
    }
    EXPECT_TRUE(Settle().empty());
    for (dJointID joint : joints)
    {
        EXPECT_TRUE(dJointIsEnabled(joint));
    }
}

TEST_F(IslandBudgetTest, ContactsWithTheGroundCountTowardsTheIsland)
{
    const auto a = AddChain(kRobotBodies);
    const auto b = AddChain(kRobotBodies);
    // 2 x 126 + 3 x 70 = 462 rows: within the budget, until 15 contacts with the ground come
    for (int k = 0; k < 15; ++k)
    {
        const dContact contact{};
        const dJointID ground = dJointCreateContact(mWorld, mContacts, &contact);
        dJointAttach(ground, dGeomGetBody(a[k]), nullptr);
    }
    std::vector<dJointID> joints;
    for (int k = 0; k < 70; ++k)
    {
        joints.push_back(Touch(a[k % kRobotBodies], b[k % kRobotBodies], 0.001));
    }
    EXPECT_EQ(Settle().size(), 2 * IslandBudget::kPileContactsPerPair);
    EXPECT_FALSE(dJointIsEnabled(joints.front()));
}

TEST_F(IslandBudgetTest, APileKeepsEachPairsDeepestContactsOneSidedAndShallow)
{
    std::vector<std::vector<dGeomID>> robots;
    for (int i = 0; i < 4; ++i)
    {
        robots.push_back(AddChain(kRobotBodies));
    }
    // deepest last, so that the order found is not the order kept
    const std::vector<dReal> depths = {0.001, 0.002, 0.003, 0.004, 0.005, 0.05, 0.2};
    for (std::size_t k = 0; k < depths.size(); ++k)
    {
        Touch(robots[0][k], robots[1][k], depths[k]);
    }
    Touch(robots[1][10], robots[2][0], 0.001);
    Touch(robots[2][10], robots[3][0], 0.001);

    const std::vector<OneSided> made = Settle();
    ASSERT_EQ(made.size(), 2 * IslandBudget::kPileContactsPerPair + 4);
    std::vector<dReal> keptDepths;
    for (const OneSided& one : made)
    {
        EXPECT_LE(one.contact.geom.depth, IslandBudget::kPileContactDepth);
        EXPECT_EQ(one.geom, one.contact.geom.g1);
        // each body is pushed out along the normal that pushed it before: the second one's is turned round
        const bool first = std::find(robots[0].begin(), robots[0].end(), one.geom) != robots[0].end();
        const bool pushedUp = first || one.geom == robots[1][10] || one.geom == robots[2][10];
        EXPECT_EQ(one.contact.geom.normal[2], pushedUp ? 1 : -1);
        if (first)
        {
            keptDepths.push_back(one.contact.geom.depth);
        }
    }
    // 0.2, 0.05, 0.005 and 0.004 are the deepest of the pair; the two deep ones report the cap
    std::sort(keptDepths.begin(), keptDepths.end());
    EXPECT_EQ(keptDepths, (std::vector<dReal>{0.004, 0.005, IslandBudget::kPileContactDepth,
                                               IslandBudget::kPileContactDepth}));
}

} // namespace
