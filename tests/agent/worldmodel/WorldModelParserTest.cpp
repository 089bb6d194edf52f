// Name tables, start state and the reading of each perception predicate.

#include "WorldModelHarness.h"

#include "agent/worldmodel/ObjectNameTable.h"
#include "oxygen/SexpParser.h"
#include "support/SaltMatchers.h"
#include "zeitgeist/Core.h"

#include <gmock/gmock.h>

#include <map>

using ::testing::HasSubstr;
using ::testing::Not;

// Checks the markers a fresh model uses for "not yet told": 0 for the uniform number, TI_NONE,
// PM_UNKNOWN, -1 for the cycle count and every size, and -1000 for each polar coordinate of an
// unseen object, whose local and global positions stay zero vectors.
TEST_F(WorldModelTest, StartsWithNothingKnown)
{
    EXPECT_EQ(0, mWM->GetUnum());
    EXPECT_EQ(TI_NONE, mWM->GetTeamIndex());
    EXPECT_EQ(PM_UNKNOWN, mWM->GetPlayMode());
    EXPECT_EQ(-1, mWM->GetCycleCount());
    for (float size : {mWM->GetFieldLength(), mWM->GetFieldWidth(), mWM->GetGoalWidth(), mWM->GetGoalDepth(),
                       mWM->GetGoalHeight(), mWM->GetPenaltyLength(), mWM->GetPenaltyWidth()})
    {
        EXPECT_EQ(-1.0f, size);
    }
    const VisionSense& ball = mWM->GetVisionSense(VO_BALL);
    EXPECT_EQ(-1000.0, ball.distance);
    EXPECT_EQ(-1000.0, ball.theta);
    EXPECT_EQ(-1000.0, ball.phi);
    EXPECT_EQ(salt::Vector3f(), ball.local);
    EXPECT_EQ(salt::Vector3f(), ball.global);

    // The first time message moves the cycle count from -1 to 0, so after n time messages the
    // count is n - 1.
    mWM->Update("(time (now 0.02))");
    EXPECT_EQ(0, mWM->GetCycleCount());
}

// The table has 31 names: 22 players, whose ids run without a gap from 9 to 30, and 9 others.
// TEAMMATEn maps to 8 + n and OPPONENTn to 19 + n, so TEAMMATE11 is 19 and OPPONENT1 is 20. A
// twelfth player of either side has no entry.
TEST(ObjectNameTable, StandardBuildTracksElevenPlayersASide)
{
    const auto table = MakeObjectNameTable();
    EXPECT_EQ(31u, table.size());
    EXPECT_EQ(VO_F1L, table.at("F1L"));
    EXPECT_EQ(VO_G2R, table.at("G2R"));
    EXPECT_EQ(VO_BALL, table.at("B"));
    EXPECT_EQ(9, table.at("TEAMMATE1"));
    EXPECT_EQ(19, table.at("TEAMMATE11"));
    EXPECT_EQ(20, table.at("OPPONENT1"));
    EXPECT_EQ(30, table.at("OPPONENT11"));
    EXPECT_EQ(0u, table.count("TEAMMATE12"));
}

TEST_F(WorldModelTest, JointNamesMapToTheirIds)
{
    // Each pair is a name as the message writes it and the id it must land on. hj1 and hj2 map to
    // 2 and 1, so a lookup that followed the digits would fail here.
    const std::pair<const char*, int> joints[] = {{"hj1", 2}, {"hj2", 1}, {"laj1", 3}, {"raj4", 10},
                                                  {"llj1", 11}, {"rlj1", 12}, {"llj6", 21}, {"rlj6", 22}};
    // Every joint gets a different angle (1, 2, 3, ...), so a name routed to the wrong id shows up
    // as a wrong value rather than a chance match.
    float angle = 1.0f;
    for (const auto& joint : joints)
    {
        mWM->Update(std::string("(HJ (n ") + joint.first + ") (ax " + std::to_string(angle) + "))");
        EXPECT_FLOAT_EQ(angle, mWM->GetHJoint(joint.second).angle) << joint.first;
        angle += 1.0f;
    }
    EXPECT_THAT(TakeErrors(), Not(HasSubstr("unknown joint")));
}

TEST_F(WorldModelTest, UnknownJointNamesAreLoggedAndChangeNothing)
{
    // Names are case-sensitive: "HJ1" is unknown, as is "xyz" for a universal joint. Each error
    // line ends in '!', so counting that character counts the errors: exactly two, one per
    // predicate.
    mWM->Update("(HJ (n HJ1) (ax 5))(UJ (n xyz) (ax1 1) (ax2 2))");
    const std::string errors = TakeErrors();
    EXPECT_EQ(2u, std::count(errors.begin(), errors.end(), '!')) << errors;
    EXPECT_THAT(errors, HasSubstr("(WorldModel) unknown joint id!\n"));
    // The unknown name wrote nowhere, so hj1 keeps its starting angle of 0.
    EXPECT_EQ(0.0f, mWM->GetHJoint(JID_HJ1).angle);

    // a hinge without an angle is silently left alone
    mWM->Update("(HJ (n hj1) (ax 7))(HJ (n hj1))");
    // The second HJ has no ax, so the 7 from the first stays and no joint error is logged.
    EXPECT_EQ(7.0f, mWM->GetHJoint(JID_HJ1).angle);
    EXPECT_THAT(TakeErrors(), Not(HasSubstr("joint")));
}

TEST_F(WorldModelTest, UniversalJointNeedsBothAngles)
{
    // Both angles are required, and a missing ax1 and a missing ax2 log different lines. In
    // neither case is an angle stored: angle1 is still 0 after a message that carried ax1 1.
    mWM->Update("(UJ (n llj1) (ax2 2))");
    EXPECT_THAT(TakeErrors(), HasSubstr("(WorldModel) could not parse universal joint angle1!\n"));
    mWM->Update("(UJ (n llj1) (ax1 1))");
    EXPECT_THAT(TakeErrors(), HasSubstr("(WorldModel) could not parse universal joint angle2!\n"));
    EXPECT_EQ(0.0f, mWM->GetUJoint(JID_LLJ1).angle1);

    // Every body part's matrix is kept so that the later check can compare them exactly (tolerance
    // 0) after two universal joints turn.
    std::map<int, salt::Matrix> before;
    for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
    {
        before[part] = mWM->GetRobotPartMatrix(part);
    }
    // The keys may come in either order: ax2 before ax1 still parses.
    mWM->Update("(UJ (n llj1) (ax2 2) (ax1 1))(UJ (n rlj4) (ax1 30) (ax2 40))");
    EXPECT_EQ(1.0f, mWM->GetUJoint(JID_LLJ1).angle1);
    EXPECT_EQ(2.0f, mWM->GetUJoint(JID_LLJ1).angle2);
    EXPECT_EQ(30.0f, mWM->GetUJoint(JID_RLJ4).angle1);
    // universal joints move no body part
    for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
    {
        EXPECT_THAT(mWM->GetRobotPartMatrix(part), MatrixNear(before[part], 0.0)) << part;
    }
}

TEST_F(WorldModelTest, UniformNumberAndSideAreTakenOnce)
{
    // The first GS fixes unum 9 and the left side. The second, with unum 7 and the right side,
    // changes neither, while its time and play mode replace the first's.
    mWM->Update("(GS (unum 9) (team left) (t 1.5) (pm PlayOn))");
    mWM->Update("(GS (unum 7) (team right) (t 2.5) (pm KickIn_Left))");
    EXPECT_EQ(9, mWM->GetUnum());
    EXPECT_EQ(TI_LEFT, mWM->GetTeamIndex());
    EXPECT_FLOAT_EQ(2.5f, mWM->GetMatchTime());
    EXPECT_EQ(PM_KICK_IN_LEFT, mWM->GetPlayMode());
}

TEST_F(WorldModelTest, UnknownSideIsLoggedAndAskedAgain)
{
    // An unknown side name counts as not told: the index stays TI_NONE and a line is logged, so
    // the next GS with a known side is still taken.
    mWM->Update("(GS (team middle) (pm BeforeKickOff))");
    EXPECT_EQ(TI_NONE, mWM->GetTeamIndex());
    EXPECT_THAT(TakeErrors(), HasSubstr("(WorldModel) received TeamIndex TI_NONE\n"));
    mWM->Update("(GS (team right) (pm BeforeKickOff))");
    EXPECT_EQ(TI_RIGHT, mWM->GetTeamIndex());
}

TEST_F(WorldModelTest, PlayModeNamesAreExact)
{
    // Play mode names must match exactly: "playon" in lower case and "direct_free_kick_left" both
    // read as unknown. The empty entry sends a GS with no pm at all.
    const std::pair<const char*, int> modes[] = {
        {"(pm BeforeKickOff)", PM_BEFORE_KICK_OFF}, {"(pm corner_kick_right)", PM_CORNER_KICK_RIGHT},
        {"(pm free_kick_right)", PM_FREE_KICK_RIGHT}, {"(pm playon)", PM_UNKNOWN},
        {"(pm direct_free_kick_left)", PM_UNKNOWN}, {"", PM_UNKNOWN}};
    for (const auto& mode : modes)
    {
        // Each round first sets PlayOn, so an unknown or missing name shows that the mode is reset
        // to PM_UNKNOWN rather than left at PlayOn.
        mWM->Update("(GS (pm PlayOn))");
        mWM->Update(std::string("(GS (t 0) ") + mode.first + ")");
        EXPECT_EQ(mode.second, mWM->GetPlayMode()) << mode.first;
    }
}

TEST_F(WorldModelTest, PredicatesAreToldApartByTheirFirstLetters)
{
    // "GX" is ignored, "Hinge" reads as a hinge joint, an upper-case "Time" is ignored
    mWM->Update("(time (now 3.5))(GX (unum 4))(Hinge (n hj1) (ax 12))(Time (now 9))(GSX (unum 5))");
    // GSX is read as a game state, and its unum 5 is the first one taken, since the GX before it
    // set nothing.
    EXPECT_FLOAT_EQ(3.5f, mWM->GetSimTime());
    EXPECT_EQ(5, mWM->GetUnum());
    EXPECT_FLOAT_EQ(12.0f, mWM->GetHJoint(JID_HJ1).angle);
}

TEST_F(WorldModelTest, UnreadableNumbersKeepTheOldValues)
{
    mWM->Update("(time (now 3.5))(HJ (n hj1) (ax 10))");
    // 1e999 overflows a float to infinity, and "(4)" is a list where an atom is expected. Every
    // form is refused, so the time and the hinge keep 3.5 and 10.
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "(4)"})
    {
        mWM->Update(std::string("(time (now ") + bad + "))(HJ (n hj1) (ax " + bad + "))");
        EXPECT_FLOAT_EQ(3.5f, mWM->GetSimTime()) << bad;
        EXPECT_FLOAT_EQ(10.0f, mWM->GetHJoint(JID_HJ1).angle) << bad;
    }
}

TEST_F(WorldModelTest, MessageThatDoesNotParseChangesNothing)
{
    mWM->Update("(time (now 3.5))(HJ (n hj1) (ax 10))");
    // The closing parenthesis of the last predicate is missing, so the whole message is refused:
    // even its well-formed time predicate leaves 3.5 in place.
    mWM->Update("(time (now 4))(HJ (n hj1) (ax 20)");
    EXPECT_FLOAT_EQ(3.5f, mWM->GetSimTime());
    EXPECT_FLOAT_EQ(10.0f, mWM->GetHJoint(JID_HJ1).angle);
}

TEST_F(WorldModelTest, FootForcesAreReadPerFootAndKeyAndClearedEachCycle)
{
    // Each foot is picked by its exact name, and a key it does not send leaves that vector zero:
    // the right foot reports a force but no centre.
    mWM->Update("(FRP (n lf) (c 0.01 -0.08 -0.01) (f -7.74 -28.42 19.69))(FRP (n rf) (f 1 2 3))");
    EXPECT_EQ(salt::Vector3f(0.01f, -0.08f, -0.01f), mWM->GetLFCenter());
    EXPECT_EQ(salt::Vector3f(-7.74f, -28.42f, 19.69f), mWM->GetLFForce());
    EXPECT_EQ(salt::Vector3f(), mWM->GetRFCenter());
    EXPECT_EQ(salt::Vector3f(1, 2, 3), mWM->GetRFForce());

    // Each message clears both feet first. The left foot, absent here, reads zero; the right
    // foot's force drops because only c is sent; and "lf1" is not taken for the left foot.
    mWM->Update("(FRP (n rf) (c 4 5 6))(FRP (n lf1) (c 7 8 9))");
    EXPECT_EQ(salt::Vector3f(), mWM->GetLFCenter());
    EXPECT_EQ(salt::Vector3f(), mWM->GetLFForce());
    EXPECT_EQ(salt::Vector3f(4, 5, 6), mWM->GetRFCenter());
    EXPECT_EQ(salt::Vector3f(), mWM->GetRFForce());
}

TEST_F(WorldModelTest, OpponentsAreNumberedInOrderOfAppearance)
{
    // Own-team players land at VO_TEAMMATE1 + id - 1. Opponents fill slots from 20 up in the order
    // they appear, whatever their id or team name: Opp id 7 gets 20 and Other id 1 gets 21.
    mWM->Update("(See (P (team Opp) (id 7) (pol 3 0 0)) (P (team Zarvon3D) (id 2) (pol 4 0 0))"
                " (P (team Other) (id 1) (pol 5 0 0)) (P (team Opp) (id 9)))");
    EXPECT_EQ(3.0, mWM->GetVisionSense(20).distance);
    EXPECT_EQ(5.0, mWM->GetVisionSense(21).distance);
    EXPECT_EQ(4.0, mWM->GetVisionSense(VO_TEAMMATE1 + 1).distance);
    // the player without "pol" is skipped: no third opponent
    EXPECT_EQ(-1000.0, mWM->GetVisionSense(22).distance);
    // The reported opponent name is Other, the last opponent that took a slot; the Opp player
    // after it, which has no position, does not change it.
    EXPECT_EQ("Other", mWM->GetOppTeamName());
    EXPECT_THAT(TakeErrors(), Not(HasSubstr("unknown")));
}

TEST_F(WorldModelTest, PlayerWithoutPolOfItsOwnIsPlacedAtItsFirstReportedPart)
{
    // With no pol directly under P, the first body part's pol stands for the player: rlowerarm (6,
    // 10, -5) wins over lfoot. Teammate 1 is placed from its llowerarm in the same way.
    mWM->Update("(See (P (team Opp) (id 1) (rlowerarm (pol 6 10 -5)) (lfoot (pol 7 11 -30)))"
                " (P (team Zarvon3D) (id 1) (llowerarm (pol 0.19 35.37 -21.92))))");
    const auto& opponent = mWM->GetVisionSense(20);
    EXPECT_EQ(6.0, opponent.distance);
    EXPECT_EQ(10.0, opponent.theta);
    EXPECT_EQ(-5.0, opponent.phi);
    EXPECT_FLOAT_EQ(0.19f, static_cast<float>(mWM->GetVisionSense(VO_TEAMMATE1).distance));
}

TEST_F(WorldModelTest, NamesOutsideTheTableAreLoggedButFieldLinesAreSkippedQuietly)
{
    // Field lines (L) are skipped without a log line. Other names missing from the table are
    // logged: X, LL, teammate id 12 and the twelfth opponent.
    std::string see = "(See (P (team Zarvon3D) (id 12) (pol 1 0 0)) (L (pol 1 2 3) (pol 4 5 6)) (X (pol 3 0 0))";
    // Twelve opponents are added: the first eleven fill slots 20 to 30, and the twelfth becomes
    // OPPONENT12.
    for (int n = 1; n <= 12; ++n)
    {
        see += " (P (team Opp) (pol 2 0 0))";
    }
    mWM->Update(see + " (LL (pol 4 0 0)))");
    const std::string errors = TakeErrors();
    EXPECT_THAT(errors, HasSubstr("(WorldModel) unknown object name: TEAMMATE12\n"));
    EXPECT_THAT(errors, HasSubstr("(WorldModel) unknown object name: X\n"));
    EXPECT_THAT(errors, HasSubstr("(WorldModel) unknown object name: LL\n"));
    EXPECT_THAT(errors, HasSubstr("(WorldModel) unknown object name: OPPONENT12\n"));
    EXPECT_THAT(errors, Not(HasSubstr("unknown object name: L\n")));
    EXPECT_EQ(2.0, mWM->GetVisionSense(30).distance);
}

TEST_F(WorldModelTest, StandardBuildKeepsElevenPlayersOfEachTeam)
{
    // Fourteen players a side are seen, but only ids 9 to 30 come out as seen, eleven per side.
    // Numbers 12 to 14 of both sides are logged by name.
    mWM->Update(SeeBothTeamsUpTo(14, "Rival"));
    std::vector<int> expected;
    for (int id = 9; id <= 30; ++id)
    {
        expected.push_back(id);
    }
    EXPECT_EQ(SeenObjectIds(*mWM, 64), expected);
    const std::string errors = TakeErrors();
    for (int n = 12; n <= 14; ++n)
    {
        EXPECT_THAT(errors, HasSubstr("(WorldModel) unknown object name: TEAMMATE" + std::to_string(n) + "\n"));
        EXPECT_THAT(errors, HasSubstr("(WorldModel) unknown object name: OPPONENT" + std::to_string(n) + "\n"));
    }
    EXPECT_THAT(errors, Not(HasSubstr("TEAMMATE11")));
    EXPECT_THAT(errors, Not(HasSubstr("OPPONENT11")));
}

TEST_F(WorldModelTest, IncompletePolLeavesTheObjectUnseen)
{
    // A pol needs three finite numbers as atoms. Two values, nan, inf or a nested list each leave
    // the ball unseen.
    for (const char* pol : {"(pol 3 4)", "(pol 3 nan 5)", "(pol 3 4 inf)", "(pol 3 (4) 5)"})
    {
        mWM->Update(std::string("(See (B ") + pol + "))");
        EXPECT_FALSE(mWM->GetVisionSense(VO_BALL).IsSeen()) << pol;
    }
    // The complete triple sets distance, theta and phi in that order.
    mWM->Update("(See (B (pol 3 4 5)))");
    const VisionSense& ball = mWM->GetVisionSense(VO_BALL);
    EXPECT_EQ(3.0, ball.distance);
    EXPECT_EQ(4.0, ball.theta);
    EXPECT_EQ(5.0, ball.phi);
}

TEST_F(WorldModelTest, HearIsReadByPosition)
{
    // Hear reports its failures on standard error, not in the log that TakeErrors drains; a good
    // message prints nothing.
    testing::internal::CaptureStderr();
    mWM->Update("(hear 12.5 self hello)");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_FLOAT_EQ(12.5f, mWM->GetHearTime());
    EXPECT_EQ("self", mWM->GetHearSender());
    EXPECT_EQ("hello", mWM->GetHearMessage());

    // The fields are read in the order time, sender, message, and each line names the first field
    // that failed.
    const std::pair<const char*, const char*> failures[] = {
        {"(hear (1) a b)", "(WorldModel)Could not get hear time \n"},
        {"(hear 3 (a) b)", "(WorldModel)Could not get sender \n"},
        {"(hear 3 other)", "(WorldModel)Could not get message \n"}};
    for (const auto& failure : failures)
    {
        testing::internal::CaptureStderr();
        mWM->Update(failure.first);
        EXPECT_EQ(failure.second, testing::internal::GetCapturedStderr());
    }
    // values read before a failure stay
    EXPECT_FLOAT_EQ(3.0f, mWM->GetHearTime());
    EXPECT_EQ("other", mWM->GetHearSender());
    EXPECT_EQ("hello", mWM->GetHearMessage());
}

TEST(WorldModelDeathTest, LinkingWithoutTheParserClassStops)
{
    // Installing the node alone in a fresh core ends the process at the assertion on mParser in
    // WorldModel.cpp; the child must exit with code 1 and print that message.
    EXPECT_EXIT(
        {
            zeitgeist::Zeitgeist zeitgeist("");
            auto core = zeitgeist.GetCore();
            core->RegisterClassObject(std::make_shared<Class_WorldModel>(), "zarvon/");
            core->Install(std::dynamic_pointer_cast<zeitgeist::Leaf>(core->New("zarvon/WorldModel")),
                          "/sys/server/zarvon1/worldmodel");
        },
        testing::ExitedWithCode(1), "WorldModel.cpp:[0-9]+: .*Assertion `mParser' failed");
}
