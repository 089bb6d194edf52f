/*
 * Checks the vision perceptor by querying a robot's perceptors, writing the result as message text
 * and parsing it back, then collecting the See predicate into a map of polar readings. The
 * expected values are worked out by hand from the field geometry, and SeenFrom turns a field point
 * into what a robot beamed to a given place would report. A robot sees on its first query and on
 * every third one after that, so the tests call Look twice between the checks they read, which
 * makes the next Look a seeing query again. SetUp enters player kId into the game and beams it to
 * (-5, 0), facing +x.
 */
#include "SoccerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace
{

using salt::Vector3f;

// Degrees per radian: divide degrees by it to get radians, and multiply radians by it to get
// degrees.
constexpr float kDeg = 57.29578f;

/** What one See reports: "F1R", "B", "P Opp 1 head", ... to (d, theta, phi); the
 *  n-th field line (from 1) as "L<n> begin" and "L<n> end". */
using Sight = std::map<std::string, Vector3f>;

bool IsLineEnd(const std::string& key)
{
    // Only the first character is tested, so landmark names ending in L, such as F1L, do not count
    // as line ends; the key must not be empty.
    return key[0] == 'L';
}

/** A field line's two ends in field coordinates. */
struct Segment
{
    Vector3f begin;
    Vector3f end;
};

/** The league's 21 field lines (centre, goal, side and penalty-area lines, the
 *  centre circle as ten segments), ends as written on the field, in no order. */
std::vector<Segment> LeagueFieldLines()
{
    // Eleven straight lines: the centre line, the two goal lines, the two side lines and three
    // lines for each penalty area; the circle's ten chords bring the total to 21.
    std::vector<Segment> lines = {{{0, -10, 0}, {0, 10, 0}},        {{-15, -10, 0}, {-15, 10, 0}},
                                  {{15, -10, 0}, {15, 10, 0}},      {{15, 10, 0}, {-15, 10, 0}},
                                  {{15, -10, 0}, {-15, -10, 0}},    {{-13.2f, 3, 0}, {-13.2f, -3, 0}},
                                  {{-13.2f, 3, 0}, {-15, 3, 0}},    {{-13.2f, -3, 0}, {-15, -3, 0}},
                                  {{13.2f, 3, 0}, {13.2f, -3, 0}},  {{13.2f, 3, 0}, {15, 3, 0}},
                                  {{13.2f, -3, 0}, {15, -3, 0}}};
    // Corner k of the radius-2 centre circle sits at k * 36 degrees; for k = 9 the chord ends at
    // corner(10), which is 360 degrees, and so closes the circle back at (2, 0).
    for (int k = 0; k < 10; ++k)
    {
        const auto corner = [](int i) {
            const float angle = static_cast<float>(i) * 36.0f / kDeg;
            return Vector3f(2.0f * std::cos(angle), 2.0f * std::sin(angle), 0.0f);
        };
        lines.push_back({corner(k), corner(k + 1)});
    }
    return lines;
}

class VisionPerceptorTest : public SoccerFixture
{
protected:
    void SetUp() override
    {
        SoccerFixture::SetUp();
        ConnectPlayer(kId, Vector3f(0, -1, 1.5f));
        // Unum 0 leaves the number to the game; the later tests expect this robot to be player 1
        // of Zarvon3D.
        Act("(init (unum 0)(teamname Zarvon3D))");
        // at (-5, 0), facing the ball on the centre spot
        Act("(beam -5 0 0)");
    }

    std::shared_ptr<oxygen::VisionPerceptor> Vision(int id = kId)
    {
        // The perceptor sits under the robot's head; the result may be null, so callers assert on
        // it.
        return Get<oxygen::VisionPerceptor>("/usr/scene/AgentAspect" + std::to_string(id) + "/spacenao/head/vision");
    }

    /** The See of one query of the robot's perceptors, read back from the generated text. */
    std::optional<Sight> Look(int id = kId)
    {
        // Generating and then reparsing makes the test read the text an agent would receive,
        // number formatting included; there is no value when parsing fails or when this query
        // carries no See.
        auto reparsed = parser->Parse(parser->Generate(*gameControl->GetAgentAspect(id)->QueryPerceptors()));
        const oxygen::Predicate* see = reparsed ? Find(*reparsed, "See") : nullptr;
        if (!see)
        {
            return std::nullopt;
        }
        Sight sight;
        int lines = 0;
        for (auto it = see->GetParameters().begin(); it != see->GetParameters().end(); ++it)
        {
            // Each parameter of See is a nested list whose first word names the object.
            const zeitgeist::ParameterList* entry = see->GetParameters().GetList(it);
            std::string name;
            oxygen::Predicate::Iterator word(*entry);
            oxygen::Predicate::GetValue(word, name);
            if (name == "P")
            {
                // The team and number are looked up by name; if one is missing, the team stays
                // empty or the number stays 0.
                std::string team;
                int unum = 0;
                oxygen::Predicate::Iterator iter;
                oxygen::Predicate::FindParameter(*entry, iter, "team") && oxygen::Predicate::GetValue(iter, team);
                oxygen::Predicate::FindParameter(*entry, iter, "id") && oxygen::Predicate::GetValue(iter, unum);
                for (const char* part : {"head", "rlowerarm", "llowerarm", "rfoot", "lfoot"})
                {
                    oxygen::Predicate::Iterator partIter;
                    if (oxygen::Predicate::FindParameter(*entry, partIter, part))
                    {
                        const std::string key = "P " + team + " " + std::to_string(unum) + " " + part;
                        // The part's own list holds its pol list, which Polar takes as the first
                        // nested list.
                        sight[key] = Polar(*partIter.GetList());
                    }
                }
            }
            else if (name == "L")
            {
                // Lines are numbered from 1 in the order they arrive; each L entry carries two pol
                // lists, with begin before end.
                const std::string key = "L" + std::to_string(++lines);
                sight[key + " begin"] = Polar(*entry, 1);
                sight[key + " end"] = Polar(*entry, 2);
            }
            else
            {
                // Landmarks and the ball are keyed by their head word, and a repeated name
                // overwrites the earlier reading.
                sight[name] = Polar(*entry);
            }
        }
        return sight;
    }

    /** The values of the entry's n-th (from 1) nested list (pol d theta phi). */
    static Vector3f Polar(const zeitgeist::ParameterList& entry, int n = 1)
    {
        Vector3f polar;
        for (auto it = entry.begin(); it != entry.end(); ++it)
        {
            const zeitgeist::ParameterList* pol = entry.GetList(it);
            // n counts down only on nested lists, so the n-th list matches exactly once; after
            // that n is negative and later lists are passed over.
            if (pol != nullptr && --n == 0)
            {
                oxygen::Predicate::Iterator iter(*pol);
                std::string key;
                // The test fails unless the list starts with "pol" and holds three numbers after
                // it.
                EXPECT_TRUE(oxygen::Predicate::AdvanceValue(iter, key) && key == "pol");
                for (int i = 0; i < 3; ++i)
                {
                    EXPECT_TRUE(oxygen::Predicate::AdvanceValue(iter, polar[i]));
                }
            }
        }
        return polar;
    }

    /** Where a field point lies as the camera of a robot beamed to (x, y, heading) sees it. */
    static Vector3f SeenFrom(const Vector3f& beam, const Vector3f& point)
    {
        // The point is rotated by minus the heading into the robot's frame, with x forward and y
        // to the left, and its height is measured from the eye. For example, from beam (-5, 0, 0)
        // the point (15, 10, 0) gives local (20, 10, -0.555): a distance of 22.37, a theta of
        // 26.57 degrees and a phi of -1.42 degrees.
        const float heading = beam.z() / kDeg;
        const float dx = point.x() - beam.x();
        const float dy = point.y() - beam.y();
        const Vector3f local(dx * std::cos(heading) + dy * std::sin(heading),
                             -dx * std::sin(heading) + dy * std::cos(heading), point.z() - kEyeHeight);
        return {local.Length(), std::atan2(local.y(), local.x()) * kDeg,
                std::atan2(local.z(), std::hypot(local.x(), local.y())) * kDeg};
    }

    /** The numbers of the lines in sight whose ends read as expected, in order. */
    static std::vector<int> LinesSeenAs(const Sight& sight, const Vector3f& begin, const Vector3f& end)
    {
        // Every component must lie within 0.011, the same tolerance ExpectPolar uses by default.
        const auto near = [](const Vector3f& a, const Vector3f& b) {
            return std::fabs(a[0] - b[0]) < 0.011f && std::fabs(a[1] - b[1]) < 0.011f &&
                   std::fabs(a[2] - b[2]) < 0.011f;
        };
        std::vector<int> found;
        // The loop stops at the first missing number, since Look numbers the lines without gaps;
        // it returns every match so that callers can ask for exactly one.
        for (int n = 1; sight.count("L" + std::to_string(n) + " begin") != 0; ++n)
        {
            const std::string key = "L" + std::to_string(n);
            if (near(sight.at(key + " begin"), begin) && near(sight.at(key + " end"), end))
            {
                found.push_back(n);
            }
        }
        return found;
    }

    /** The head's centre above the ground when the robot stands as beamed. */
    static constexpr float kEyeHeight = 0.555f;

    static void ExpectPolar(const Sight& sight, const std::string& name, const Vector3f& expected,
                            float tolerance = 0.011f)
    {
        const auto found = sight.find(name);
        // A failing ASSERT here ends only this helper, not the calling test.
        ASSERT_NE(found, sight.end()) << name;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(found->second[i], expected[i], tolerance) << name << " " << i;
        }
    }
};

TEST_F(VisionPerceptorTest, SeesEveryThirdQueryFromTheFirstOn)
{
    // Robot 2 is connected but not entered into the game, and its vision still follows the
    // three-query rhythm.
    ConnectPlayer(2, Vector3f(3, -1, 1.5f));
    std::string pattern;
    for (int i = 0; i < 7; ++i)
    {
        pattern += Look(2) ? 'S' : '-';
    }
    EXPECT_EQ(pattern, "S--S--S");
}

TEST_F(VisionPerceptorTest, ReportsLandmarksAndBallInTheHeadsFrame)
{
    const auto sight = Look();
    ASSERT_TRUE(sight);
    // the head's centre is 0.155 m above the torso, at (-5, 0, 0.555), looking along +x
    const float height = 0.555f;
    const float toBall = height - 0.042f;
    // The ball's centre is 0.042 m above the ground, so it lies 0.513 m below the eye and 5 m
    // ahead.
    ExpectPolar(*sight, "B", {std::hypot(5.0f, toBall), 0.0f, -std::atan2(toBall, 5.0f) * kDeg});
    // These expectations put G1R 20 m ahead, 1.05 m to the left and 0.245 m above the eye.
    ExpectPolar(*sight, "G1R",
                {std::sqrt(400.0f + 1.05f * 1.05f + 0.245f * 0.245f), std::atan2(1.05f, 20.0f) * kDeg,
                 std::atan2(0.245f, std::hypot(20.0f, 1.05f)) * kDeg});
    ExpectPolar(*sight, "F2R", {std::sqrt(400.0f + 100.0f + height * height), -std::atan2(10.0f, 20.0f) * kDeg,
                                -std::atan2(height, std::hypot(20.0f, 10.0f)) * kDeg});
    // behind the robot, or wider than 60 degrees to the side
    for (const char* hidden : {"F1L", "F2L", "G1L", "G2L"})
    {
        EXPECT_EQ(sight->count(hidden), 0u) << hidden;
    }
    // The two remaining right-hand landmarks are both in view.
    EXPECT_EQ(sight->count("F1R") + sight->count("G2R"), 2u);
}

TEST_F(VisionPerceptorTest, SeesOnlyWithinTheViewConesAndBeyondTenCentimetres)
{
    auto ball = Get<oxygen::Transform>("/usr/scene/Ball")->GetBody();
    const Vector3f eye(-5.0f, 0.0f, 0.555f);
    struct Case
    {
        float distance;
        float theta;
        float phi;
        bool seen;
    };
    // The view cones reach 60 degrees each way, both horizontally and vertically, and nothing
    // nearer than 0.1 m is seen; the case (50, -50) lies inside both cones.
    const std::vector<Case> cases = {
        {3.0f, 59.0f, 0.0f, true},   {3.0f, 61.0f, 0.0f, false}, {3.0f, -59.0f, 0.0f, true},
        {3.0f, -61.0f, 0.0f, false}, {3.0f, 0.0f, 59.0f, true},  {3.0f, 0.0f, -61.0f, false},
        {3.0f, 50.0f, -50.0f, true}, {0.11f, 0.0f, 0.0f, true},  {0.09f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        const float theta = c.theta / kDeg;
        const float phi = c.phi / kDeg;
        // The ball is placed at the case's spherical coordinates around the eye, so a reading that
        // is seen must return those same numbers.
        ball->SetPosition(eye + Vector3f(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta),
                                         std::sin(phi)) * c.distance);
        const auto sight = Look();
        ASSERT_TRUE(sight);
        EXPECT_EQ(sight->count("B"), c.seen ? 1u : 0u) << c.distance << " " << c.theta << " " << c.phi;
        if (c.seen)
        {
            ExpectPolar(*sight, "B", {c.distance, c.theta, c.phi});
        }
        // These two queries do not see, and they make the next case's Look a seeing query.
        Look();
        Look();
    }
}

TEST_F(VisionPerceptorTest, SeesItsOwnLowerArmsButNotItsHeadAsTheServerDoes)
{
    const auto sight = Look();
    ASSERT_TRUE(sight);
    // as recorded from the league's server: (rlowerarm (pol 0.18 -35.74 -21.93)) (llowerarm (pol 0.19 35.37 -21.92))
    ExpectPolar(*sight, "P Zarvon3D 1 rlowerarm", {0.18f, -35.74f, -21.93f}, 1.0f);
    ExpectPolar(*sight, "P Zarvon3D 1 llowerarm", {0.19f, 35.37f, -21.92f}, 1.0f);
    EXPECT_EQ(sight->count("P Zarvon3D 1 head"), 0u) << "closer than 0.1 m";
    EXPECT_EQ(sight->count("P Zarvon3D 1 lfoot"), 0u) << "below the view cone";
}

TEST_F(VisionPerceptorTest, SeesOtherPlayersPartsWithTheirTeamAndNumber)
{
    ConnectPlayer(2, Vector3f(3, -1, 1.5f));
    Act("(init (unum 0)(teamname Opp))", 2);
    // Because robot 3 never sent init, it is left out of the sight and of the count below.
    ConnectPlayer(3, Vector3f(6, -1, 1.5f)); // never entered into the game: not reported
    const auto sight = Look();
    ASSERT_TRUE(sight);
    // the opponent stands at (14.2, 9.2) facing -x: its head is 0.155 m above its torso
    const Vector3f head(14.2f + 5.0f, 9.2f, 0.0f);
    // The opponent's head is 0.155 m above its torso, as ours is, so it is level with our eye and
    // phi is 0.
    ExpectPolar(*sight, "P Opp 1 head", {head.Length(), std::atan2(head.y(), head.x()) * kDeg, 0.0f}, 0.02f);
    EXPECT_EQ(sight->count("P Opp 1 lfoot"), 1u);
    const auto objects = std::count_if(sight->begin(), sight->end(), [](const auto& seen) { return !IsLineEnd(seen.first); });
    // Four landmarks (F1R, F2R, G1R, G2R), the ball, our own two lower arms and all five of the
    // opponent's parts make 12 objects.
    EXPECT_EQ(objects, 4 + 1 + 2 + 5) << "landmarks, ball, own arms, the opponent's parts";
}

// The field lines against the geometry: a robot beamed to a place on the field
// sees each line whole, cut where it leaves the view cones, or not at all.
TEST_F(VisionPerceptorTest, SeesFieldLinesWholeOrCutAtTheEdgeOfTheView)
{
    // At 5 m, 60 degrees to the side lies 5 * tan 60 = 8.66 m across.
    const float cut = 5.0f * std::sqrt(3.0f); // 60 degrees to the side of a robot 5 m away
    // A ground point seen 60 degrees below an eye 0.555 m high lies 0.555 / tan 60 = 0.32 m ahead.
    const float below = kEyeHeight / std::sqrt(3.0f); // 60 degrees below the eye
    const struct
    {
        const char* what;
        Vector3f beam;
        Segment line;
        std::optional<Segment> seen;
    } cases[] = {
        {"far goal line, whole", {-5, 0, 0}, {{15, -10, 0}, {15, 10, 0}}, Segment{{15, -10, 0}, {15, 10, 0}}},
        {"penalty line, whole", {-5, 0, 0}, {{13.2f, 3, 0}, {13.2f, -3, 0}}, Segment{{13.2f, 3, 0}, {13.2f, -3, 0}}},
        {"centre line, cut at both sides", {-5, 0, 0}, {{0, -10, 0}, {0, 10, 0}}, Segment{{0, -cut, 0}, {0, cut, 0}}},
        {"own goal line, behind", {-5, 0, 0}, {{-15, -10, 0}, {-15, 10, 0}}, std::nullopt},
        {"centre line from above it, cut below the eye and behind",
         {0, -5, 90},
         {{0, -10, 0}, {0, 10, 0}},
         Segment{{0, -5 + below, 0}, {0, 10, 0}}},
    };
    for (const auto& c : cases)
    {
        // A heading of 90 in the last case turns the robot to face +y while it stands on the
        // centre line, so the part of the line behind it (y < -5) is hidden.
        Act("(beam " + std::to_string(c.beam.x()) + " " + std::to_string(c.beam.y()) + " " +
            std::to_string(c.beam.z()) + ")");
        const auto sight = Look();
        // Two more queries let the next case's first Look see again.
        Look();
        Look();
        ASSERT_TRUE(sight) << c.what;
        if (c.seen)
        {
            EXPECT_EQ(LinesSeenAs(*sight, SeenFrom(c.beam, c.seen->begin), SeenFrom(c.beam, c.seen->end)).size(), 1u)
                << c.what;
        }
        else
        {
            // a line behind is reported neither whole nor in part
            for (int n = 1; sight->count("L" + std::to_string(n) + " begin") != 0; ++n)
            {
                const Vector3f begin = sight->at("L" + std::to_string(n) + " begin");
                // Every reported line must start more than 1 m away, in distance, from where the
                // hidden line's begin would read.
                EXPECT_GT(std::fabs(begin[0] - SeenFrom(c.beam, c.line.begin)[0]), 1.0f) << c.what;
            }
        }
    }
}

TEST_F(VisionPerceptorTest, SeesAllTwentyOneFieldLinesWhenItSeesAround)
{
    auto vision = Vision();
    ASSERT_TRUE(vision);
    zeitgeist::ParameterList cones;
    // Cones of 360 degrees both ways leave nothing outside the view, so every line must come
    // whole: 21 lines with two ends each.
    cones.AddValue(360.0f);
    cones.AddValue(360.0f);
    zeitgeist::ScriptValue result;
    ASSERT_TRUE(vision->Invoke("setViewCones", cones, result));
    const auto sight = Look();
    ASSERT_TRUE(sight);
    const auto ends = std::count_if(sight->begin(), sight->end(), [](const auto& seen) { return IsLineEnd(seen.first); });
    EXPECT_EQ(ends, 2 * 21);
    const Vector3f beam(-5, 0, 0);
    for (const Segment& line : LeagueFieldLines())
    {
        EXPECT_EQ(LinesSeenAs(*sight, SeenFrom(beam, line.begin), SeenFrom(beam, line.end)).size(), 1u)
            << "(" << line.begin.x() << ", " << line.begin.y() << ") to (" << line.end.x() << ", " << line.end.y()
            << ")";
    }
}

TEST_F(VisionPerceptorTest, ViewConesCanBeWidenedByScript)
{
    // Facing -x, the robot has the ball on the centre spot straight behind it.
    Act("(beam -5 0 180)");
    auto vision = Vision();
    ASSERT_TRUE(vision);
    const auto narrow = Look();
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->count("B"), 0u) << "the ball is behind";

    zeitgeist::ParameterList cones;
    cones.AddValue(360.0f);
    // The second angle is passed as an integer, which setViewCones accepts as well.
    cones.AddValue(360);
    zeitgeist::ScriptValue result;
    ASSERT_TRUE(vision->Invoke("setViewCones", cones, result));
    EXPECT_EQ(result, zeitgeist::ScriptValue(true));
    // The next two queries do not see, so the third one is the first seeing query under the new
    // cones.
    Look();
    Look();
    const auto wide = Look();
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->count("B"), 1u);
    // straight behind: theta is +180 or -180
    const Vector3f ball = wide->at("B");
    EXPECT_NEAR(ball[0], std::hypot(5.0f, 0.513f), 0.011f);
    EXPECT_NEAR(std::fabs(ball[1]), 180.0f, 0.011f);
    EXPECT_NEAR(ball[2], -std::atan2(0.513f, 5.0f) * kDeg, 0.011f);
    EXPECT_EQ(wide->count("F1L") + wide->count("F2L") + wide->count("G1L") + wide->count("G2L"), 4u);

    // A zero angle, an angle over 360 degrees and a single argument are each refused: Invoke still
    // succeeds, but the result is false.
    for (const auto& bad : std::vector<std::vector<float>>{{0.0f, 90.0f}, {90.0f, 361.0f}, {90.0f}})
    {
        zeitgeist::ParameterList args;
        for (float v : bad)
        {
            args.AddValue(v);
        }
        ASSERT_TRUE(vision->Invoke("setViewCones", args, result));
        EXPECT_EQ(result, zeitgeist::ScriptValue(false));
    }
}

TEST_F(VisionPerceptorTest, NoiseIsOffUnlessTurnedOn)
{
    auto vision = Vision();
    const auto exact = Look();
    Look();
    Look();
    ASSERT_TRUE(exact);
    // The fourth query is the next seeing one, taken from an unchanged pose.
    EXPECT_EQ(Look(), exact) << "without noise the same pose reads the same";

    zeitgeist::ParameterList on;
    on.AddValue(true);
    zeitgeist::ScriptValue result;
    ASSERT_TRUE(vision->Invoke("addNoise", on, result));
    EXPECT_EQ(result, zeitgeist::ScriptValue(true));
    Look();
    Look();
    const auto noisy = Look();
    ASSERT_TRUE(noisy);
    // the server's noise: a fraction of a percent of the distance, tenths of degrees,
    // and a calibration error of millimetres, which shows only on near objects
    EXPECT_NE(noisy, exact);
    // Noise changes the readings but never what is seen, so the same entries are present.
    ASSERT_EQ(noisy->size(), exact->size());
    for (const auto& [name, polar] : *exact)
    {
        // Only entries farther than 1 m are checked against the exact readings, within one unit,
        // since the calibration error shows on near objects.
        if (polar[0] > 1.0f)
        {
            ExpectPolar(*noisy, name, polar, 1.0f);
        }
    }
}

TEST_F(VisionPerceptorTest, ScriptSettingTurnsNoiseOnForRobotsBuiltAfterIt)
{
    // The variable is set before robot 2 is built, so that robot picks up the setting.
    SetScriptVariable("Soccer.VisionNoise", true);
    ConnectPlayer(2, Vector3f(3, -1, 1.5f));
    const auto first = Look(2);
    Look(2);
    Look(2);
    // This fourth query is the robot's second seeing one.
    const auto second = Look(2);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "the same pose reads differently each time";
}

} // namespace
