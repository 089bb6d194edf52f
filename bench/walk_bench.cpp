// The walk to a target on the in-process robot, driven the way the agent drives it.
//
// BM_WalkToExecute: microseconds of one WalkTo::Execute, while the legs are brought
// into the start posture (a decision every cycle) and while walking.
// BM_WalkFigures: how the robot walks, over 20 runs whose start pose is varied by up
// to 5 cm and 5 degrees: walking speed over 10 s of walking straight ahead (the start
// included) and over its last 5 s, turn rate while turning half a turn in place, the time to walk to a
// target 2 m ahead, and how many runs failed (fell, did not finish, missed the target
// by more than 0.1 m or 5 degrees).

#include "support/SkillField.h"

#include "skill/WalkTo.h"
#include "skill/WalkToParam.h"
#include "utils/Names.h"
#include "utils/NormalizeAngle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

using salt::Vector2f;

namespace
{

constexpr int kCyclesPerSecond = 50;
constexpr int kRuns = 20;
constexpr float kPositionSpread = 0.05f;
constexpr float kHeadingSpread = 5.0f;
constexpr float kTargetTolerance = 0.1f;
constexpr float kHeadingTolerance = 5.0f;

/** A field with a walk to a target installed and the robot placed. */
struct WalkField
{
    WalkField(float x, float y, float heading)
    {
        field.Install(walk, WalkToActionName);
        field.PlaceRobot(x, y, heading);
    }

    void Start(const Vector2f& target, float heading, int mode)
    {
        param.x = target.x();
        param.y = target.y();
        param.heading = heading;
        param.mode = mode;
        walk->Start(std::any(param));
    }

    /** One cycle as the behaviour runs it; false once the robot has fallen. */
    bool Cycle()
    {
        walk->UpdateParam(std::any(param));
        field.Step(walk.get());
        return !field.HasFallen();
    }

    float HeadingError(float heading) const
    {
        return static_cast<float>(std::fabs(NormalizeAngle(field.TrueHeading() - heading)));
    }

    SkillField field;
    std::shared_ptr<WalkTo> walk = std::make_shared<WalkTo>();
    WalkToParam param;
};

/** Times Execute alone, cycle by cycle, after warmUp cycles. */
void BM_WalkToExecute(benchmark::State& state)
{
    WalkField run(-10.0f, 0.0f, 0.0f);
    if (!run.field.IsReady())
    {
        state.SkipWithError("the in-process field did not start");
        return;
    }
    run.Start(Vector2f(14.0f, 0.0f), 0.0f, 1);
    for (int i = 0; i < state.range(0); ++i)
    {
        run.Cycle();
    }
    for (auto _ : state)
    {
        run.walk->UpdateParam(std::any(run.param));
        run.field.Sense();
        run.walk->UpdateJointAngles();
        const auto begin = std::chrono::steady_clock::now();
        run.walk->Execute();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run.walk->GetCommand());
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}
// the legs reach the start posture after about 100 cycles; 200 in, the walk is at full speed
BENCHMARK(BM_WalkToExecute)->ArgName("warm_up_cycles")->Arg(0)->Iterations(80)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkToExecute)->ArgName("warm_up_cycles")->Arg(200)->Iterations(1000)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

struct Pose
{
    float x, y, heading;
};

Pose Varied(std::mt19937& random, float x, float y, float heading)
{
    std::uniform_real_distribution<float> position(-kPositionSpread, kPositionSpread);
    std::uniform_real_distribution<float> angle(-kHeadingSpread, kHeadingSpread);
    return {x + position(random), y + position(random), heading + angle(random)};
}

struct Speeds
{
    /** over the whole 10 s, and over the last 5 s; negative when the robot fell */
    float whole;
    float lastHalf;
};

/** Metres per second while walking straight ahead for 10 s. */
Speeds WalkStraight(const Pose& start)
{
    WalkField run(start.x, start.y, start.heading);
    const Vector2f from = run.field.TruePosition();
    Vector2f halfway = from;
    run.Start(Vector2f(14.0f, start.y), 0.0f, 1);
    for (int i = 0; i < 10 * kCyclesPerSecond; ++i)
    {
        if (!run.Cycle())
        {
            return {-1.0f, -1.0f};
        }
        halfway = i == 5 * kCyclesPerSecond ? run.field.TruePosition() : halfway;
    }
    const Vector2f to = run.field.TruePosition();
    return {(to - from).Length() / 10.0f, (to - halfway).Length() / 5.0f};
}

/** Degrees per second while turning half a turn in place (from 10 to 170 degrees turned);
 *  negative when it failed. */
float TurnHalfATurn(const Pose& start)
{
    WalkField run(start.x, start.y, start.heading);
    const float goal = static_cast<float>(NormalizeAngle(start.heading + 180.0f));
    run.Start(run.field.TruePosition(), goal, 0);
    int begin = -1;
    int end = -1;
    for (int i = 0; i < 20 * kCyclesPerSecond && !run.walk->IsFinished(); ++i)
    {
        if (!run.Cycle())
        {
            return -1.0f;
        }
        const float left = run.HeadingError(goal);
        begin = begin < 0 && left < 170.0f ? i : begin;
        end = end < 0 && left < 10.0f ? i : end;
    }
    if (!run.walk->IsFinished() || run.HeadingError(goal) > kHeadingTolerance || end <= begin)
    {
        return -1.0f;
    }
    return 160.0f * kCyclesPerSecond / static_cast<float>(end - begin);
}

/** Seconds to walk to a target 2 m ahead and stop there; negative when it failed. */
float WalkToTarget(const Pose& start)
{
    WalkField run(start.x, start.y, start.heading);
    const Vector2f target(start.x + 2.0f, start.y);
    run.Start(target, 0.0f, 0);
    int i = 0;
    for (; i < 30 * kCyclesPerSecond && !run.walk->IsFinished(); ++i)
    {
        if (!run.Cycle())
        {
            return -1.0f;
        }
    }
    const bool arrived = run.walk->IsFinished() && (run.field.TruePosition() - target).Length() < kTargetTolerance &&
                         run.HeadingError(0.0f) < kHeadingTolerance;
    return arrived ? static_cast<float>(i) / kCyclesPerSecond : -1.0f;
}

/** Mean of the good results, and the count of failed ones, into counters. */
class Figure
{
public:
    void Add(float value)
    {
        if (value < 0.0f)
        {
            ++mFailures;
            return;
        }
        mSum += value;
        mMin = std::min(mMin, value);
        ++mCount;
    }

    void Report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name] = mCount > 0 ? mSum / mCount : 0.0;
        state.counters[name + "_min"] = mCount > 0 ? mMin : 0.0;
        state.counters[name + "_failures"] = mFailures;
    }

private:
    double mSum = 0.0;
    float mMin = 1e30f;
    int mCount = 0;
    int mFailures = 0;
};

void BM_WalkFigures(benchmark::State& state)
{
    Figure speed;
    Figure lastHalfSpeed;
    Figure turn;
    Figure walkTo;
    for (auto _ : state)
    {
        std::mt19937 random(12345);
        for (int run = 0; run < kRuns; ++run)
        {
            const Speeds speeds = WalkStraight(Varied(random, -10.0f, 0.0f, 0.0f));
            speed.Add(speeds.whole);
            lastHalfSpeed.Add(speeds.lastHalf);
            turn.Add(TurnHalfATurn(Varied(random, 0.0f, 3.0f, 0.0f)));
            walkTo.Add(WalkToTarget(Varied(random, 3.0f, -3.0f, 0.0f)));
        }
    }
    speed.Report(state, "walk_m_per_s");
    lastHalfSpeed.Report(state, "walk_last_5s_m_per_s");
    turn.Report(state, "turn_deg_per_s");
    walkTo.Report(state, "walkto_2m_s");
}
BENCHMARK(BM_WalkFigures)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
