// Leg inverse kinematics, run twice per 20 ms cycle while walking.
#include "utils/Kinematics.h"

#include <benchmark/benchmark.h>

#include <cmath>

using salt::Matrix;
using salt::Vector3f;

namespace
{

// A walking-like pose: torso tilted forward, left foot a little ahead and lifted.
void BM_LegIK(benchmark::State& state)
{
    Kinematics kinematics;
    Matrix torso = Matrix::RotationX(-0.17453292f);
    torso.SetPos(Vector3f(0, 0.02f, 0.345f));
    Matrix foot = Matrix::RotationZ(0.05f);
    float angles[6] = {};
    int step = 0;
    int solved = 0;
    for (auto _ : state)
    {
        // vary the target a little, as the gait does from cycle to cycle
        const float phase = 0.01f * static_cast<float>(step++ % 100);
        foot.SetPos(Vector3f(-0.055f, 0.03f + 0.02f * std::sin(phase), 0.02f + 0.01f * phase));
        solved += kinematics.LegIK(torso, foot, angles, true) ? 1 : 0;
        benchmark::DoNotOptimize(angles);
    }
    // a failing solve returns early and would flatter the timing
    state.counters["solved"] = benchmark::Counter(solved, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LegIK)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
