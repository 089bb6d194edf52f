#include "SoccerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

/** A robot beamed onto the field swings its left leg forward and back while
 *  its right arm swings down and up, until it falls; the in-process simulation
 *  must play this the same way every time, and as the league's server does. */
class FallTest : public SoccerFixture
{
protected:
    static constexpr int kCycles = 100;

    /** The command text realised in a cycle: replies to the perception two cycles before, as on the server. */
    static std::string Command(int cycle)
    {
        if (cycle == 2)
        {
            return "(init (unum 0)(teamname Zarvon3D))";
        }
        if (cycle == 4)
        {
            return "(beam -5 0 0)";
        }
        if (cycle < 5)
        {
            return "";
        }
        const std::string leg = cycle < 52 ? "(lle3 1.00)" : "(lle3 -1.00)";
        const std::string arm = cycle < 42 ? "(rae1 -1.00)" : "(rae1 1.00)";
        return leg + arm;
    }

    struct Run
    {
        /** Cycles in whose perception a foot's force report appears after having been absent. */
        std::vector<int> leftContactStarts;
        std::vector<int> rightContactStarts;
        /** The first cycle after which the torso leans more than 60 degrees; -1 if it never does. */
        int fall = -1;
    };

    Run Play()
    {
        ConnectPlayer(kId, salt::Vector3f(0, -1, 1.5f));
        Run run;
        bool left = false;
        bool right = false;
        for (int cycle = 0; cycle < kCycles; ++cycle)
        {
            auto perception = Cycle(Command(cycle));
            const bool leftNow = Find(*perception, "FRP", "lf") != nullptr;
            const bool rightNow = Find(*perception, "FRP", "rf") != nullptr;
            if (leftNow && !left)
            {
                run.leftContactStarts.push_back(cycle);
            }
            if (rightNow && !right)
            {
                run.rightContactStarts.push_back(cycle);
            }
            left = leftNow;
            right = rightNow;
            if (run.fall < 0 && Torso()->GetRotation()(2, 2) < 0.5f)
            {
                run.fall = cycle;
            }
        }
        return run;
    }
};

TEST_F(FallTest, SwingingLegThrowsTheRobotOverAtTheSameCycleEveryRun)
{
    const Run run = Play();
    // landing after the beam, then the left foot and the right foot striking the
    // ground as the robot topples: the league's server, given the same joint
    // commands, reports these two strikes in cycles 56 and 64 as well (with the
    // field's stiffer contact they come in 55 and 61, and the fall two cycles early)
    ASSERT_GE(run.leftContactStarts.size(), 2u);
    ASSERT_GE(run.rightContactStarts.size(), 2u);
    EXPECT_EQ(run.leftContactStarts[0], 7);
    EXPECT_EQ(run.rightContactStarts[0], 7);
    EXPECT_EQ(run.leftContactStarts[1], 56);
    EXPECT_EQ(run.rightContactStarts[1], 64);
    EXPECT_LE(std::abs(run.fall - 69), 1) << "fell in cycle " << run.fall;
}

} // namespace
