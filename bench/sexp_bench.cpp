/*
 * Times oxygen::SexpParser::Parse over the recorded playon perceptions, each iteration parsing the
 * whole capture once; a missing capture skips the benchmark with an error.
 */
#include "oxygen/SexpParser.h"
#include "support/FixtureMessages.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

void BM_ParsePlayonPerceptions(benchmark::State& state)
{
    const std::vector<std::string> messages = ReadFixtureMessages(RealServerPerceptions("playon"));
    if (messages.empty())
    {
        state.SkipWithError("playon perceptions not found");
        return;
    }
    oxygen::SexpParser parser;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        for (const std::string& message : messages)
        {
            auto predicates = parser.Parse(message);
            benchmark::DoNotOptimize(predicates);
            bytes += message.size();
        }
    }
    // Items are messages, so 5 iterations over a 300-message capture report 1500; bytes add up
    // each parsed message's length.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * messages.size()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParsePlayonPerceptions);

} // namespace

BENCHMARK_MAIN();
