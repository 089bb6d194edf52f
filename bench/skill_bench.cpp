// The kick, the get-up and the block on the in-process robot, driven the way the agent drives them.
//
// BM_KickExecute, BM_GetUpExecute, BM_BlockExecute: microseconds of one Execute during a
// kick of a ball at the right foot, a get-up from the front and a dive to the right.
// BM_SkillFigures: over 20 runs whose start pose is varied by up to 5 cm and 5 degrees:
// the get-up time from the front and from the back (s), the kick distance of each foot (m),
// and how many runs of each failed (get-up: not up within 10 s; kick: fell, did not
// finish within 10 s, or the ball went less than 1 m forward).

#include "support/SkillField.h"

#include "oxygen/Body.h"
#include "skill/Block.h"
#include "skill/GetUp.h"
#include "skill/Kick.h"
#include "utils/Names.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <set>

namespace
{
constexpr int kCyclesPerSecond = 50;
constexpr int kTenSeconds = 10 * kCyclesPerSecond;
constexpr int kRuns = 20;
constexpr float kPositionSpread = 0.05f;
constexpr float kHeadingSpread = 5.0f;
constexpr float kStartX = -5.0f;
constexpr float kDegToRad = 0.017453292519943295f;
/** Height of the lowest body's centre when the robot is laid down. */
constexpr float kLowestPartHeight = 0.06f;
/** The ball before the kicking foot, ahead of the torso. */
constexpr float kBallAhead = 0.16f;
constexpr float kFootOffset = 0.055f;

/** Lays the placed robot down where it is, on its front or its back. */
void LayDown(SkillField& field, bool onFront)
{
    TrainServer& server = field.GetTrainServer();
    std::set<std::shared_ptr<oxygen::Body>> bodies;
    for (int part = 1; part <= 23; ++part)
    {
        if (auto body = server.GetRobotPartBody(part))
        {
            bodies.insert(body);
        }
    }
    // about the torso's sideways axis: the torso's forward axis is its y
    const salt::Matrix torsoPose = server.GetRobotPartMatrix(TrainServer::kTorsoId);
    const salt::Vector3f side = torsoPose.Rotate(salt::Vector3f(1.0f, 0.0f, 0.0f));
    const salt::Vector3f torso = torsoPose.Pos();
    salt::Matrix tip = salt::Matrix::RotationZ(std::atan2(side.y(), side.x())) *
                       salt::Matrix::RotationX((onFront ? -90.0f : 90.0f) * kDegToRad) *
                       salt::Matrix::RotationZ(-std::atan2(side.y(), side.x()));
    float lowest = 0.0f;
    for (const auto& body : bodies)
    {
        lowest = std::min(lowest, tip.Rotate(body->GetPosition() - torso).z());
    }
    const salt::Vector3f lowered(torso.x(), torso.y(), kLowestPartHeight - lowest);
    for (const auto& body : bodies)
    {
        salt::Matrix pose = tip * body->GetRotation();
        pose.SetPos(tip.Rotate(body->GetPosition() - torso) + lowered);
        body->SetWorldTransform(pose);
        body->SetVelocity(salt::Vector3f());
        body->SetAngularVelocity(salt::Vector3f());
    }
    for (int i = 0; i < 10; ++i)
    {
        field.Step(nullptr);
    }
}

/** Puts the ball before the foot of the side (+1 right, -1 left) of a robot facing heading. */
salt::Vector3f BallAtFoot(SkillField& field, int side, float heading)
{
    const salt::Vector2f p = field.TruePosition();
    const float h = heading * kDegToRad;
    const salt::Vector3f ball(p.x() + kBallAhead * std::cos(h) + side * kFootOffset * std::sin(h),
                              p.y() + kBallAhead * std::sin(h) - side * kFootOffset * std::cos(h), 0.042f);
    field.GetTrainServer().DropBall(ball);
    return ball;
}

/** Times Execute alone, cycle by cycle, while the skill runs. */
void TimeExecute(benchmark::State& state, SkillField& field, Action& skill)
{
    for (auto _ : state)
    {
        field.Sense();
        skill.UpdateJointAngles();
        const auto begin = std::chrono::steady_clock::now();
        skill.Execute();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(skill.GetCommand());
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

void BM_KickExecute(benchmark::State& state)
{
    SkillField field;
    auto kick = std::make_shared<Kick>();
    field.Install(kick, KickActionName);
    field.PlaceRobot(kStartX, 0.0f, 0.0f);
    BallAtFoot(field, 1, 0.0f);
    kick->Start(std::any(1));
    TimeExecute(state, field, *kick);
}
BENCHMARK(BM_KickExecute)->Iterations(120)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetUpExecute(benchmark::State& state)
{
    SkillField field;
    auto getUp = std::make_shared<GetUp>();
    field.Install(getUp, GetUpActionName);
    field.PlaceRobot(kStartX, 0.0f, 0.0f);
    LayDown(field, true);
    getUp->Start(std::any());
    TimeExecute(state, field, *getUp);
}
BENCHMARK(BM_GetUpExecute)->Iterations(180)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BlockExecute(benchmark::State& state)
{
    SkillField field;
    auto block = std::make_shared<Block>();
    field.Install(block, BlockActionName);
    field.PlaceRobot(kStartX, 0.0f, 0.0f);
    block->Start(std::any(-0.5f));
    TimeExecute(state, field, *block);
}
BENCHMARK(BM_BlockExecute)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct Pose
{
    float x, y, heading;
};

Pose Varied(std::mt19937& random)
{
    std::uniform_real_distribution<float> position(-kPositionSpread, kPositionSpread);
    std::uniform_real_distribution<float> angle(-kHeadingSpread, kHeadingSpread);
    return {kStartX + position(random), position(random), angle(random)};
}

/** Seconds to get up; negative when not up within 10 s. */
float GetUpTime(const Pose& start, bool onFront)
{
    SkillField field;
    auto getUp = std::make_shared<GetUp>();
    field.Install(getUp, GetUpActionName);
    field.PlaceRobot(start.x, start.y, start.heading);
    LayDown(field, onFront);
    getUp->Start(std::any());
    for (int cycle = 1; cycle <= kTenSeconds; ++cycle)
    {
        field.Step(getUp.get());
        if (getUp->IsFinished())
        {
            return field.HasFallen() ? -1.0f : static_cast<float>(cycle) / kCyclesPerSecond;
        }
    }
    return -1.0f;
}

/** Metres the ball went forward; negative when the kick failed. */
float KickDistance(const Pose& start, int side)
{
    SkillField field;
    auto kick = std::make_shared<Kick>();
    field.Install(kick, KickActionName);
    field.PlaceRobot(start.x, start.y, start.heading);
    const salt::Vector3f ball = BallAtFoot(field, side, start.heading);
    kick->Start(std::any(side));
    for (int cycle = 0; cycle < kTenSeconds && !kick->IsFinished() && !field.HasFallen(); ++cycle)
    {
        field.Step(kick.get());
    }
    const bool kicked = kick->IsFinished() && !field.HasFallen();
    // the ball rolls out
    for (int cycle = 0; cycle < 3 * kCyclesPerSecond; ++cycle)
    {
        field.Step(nullptr);
    }
    const salt::Vector3f moved = field.GetTrainServer().GetBallPos() - ball;
    const float h = start.heading * kDegToRad;
    const float forward = moved.x() * std::cos(h) + moved.y() * std::sin(h);
    return kicked && forward > 1.0f ? forward : -1.0f;
}

struct Tally
{
    double sum = 0.0;
    int good = 0;
    int failed = 0;

    void Add(float value)
    {
        if (value < 0.0f)
        {
            ++failed;
            return;
        }
        sum += value;
        ++good;
    }
    double Mean() const { return good > 0 ? sum / good : 0.0; }
};

void BM_SkillFigures(benchmark::State& state)
{
    Tally front, back, right, left;
    for (auto _ : state)
    {
        std::mt19937 random(2026);
        for (int run = 0; run < kRuns; ++run)
        {
            front.Add(GetUpTime(Varied(random), true));
            back.Add(GetUpTime(Varied(random), false));
            right.Add(KickDistance(Varied(random), 1));
            left.Add(KickDistance(Varied(random), -1));
        }
    }
    state.counters["getup_front_s"] = front.Mean();
    state.counters["getup_front_failed"] = front.failed;
    state.counters["getup_back_s"] = back.Mean();
    state.counters["getup_back_failed"] = back.failed;
    state.counters["kick_right_m"] = right.Mean();
    state.counters["kick_right_failed"] = right.failed;
    state.counters["kick_left_m"] = left.Mean();
    state.counters["kick_left_failed"] = left.failed;
}
BENCHMARK(BM_SkillFigures)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
