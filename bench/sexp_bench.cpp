#include "oxygen/SexpParser.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

const char* const kMessages = ZARVON_SHARED_DIR "/fixtures/real-server/playon/agent_Zarvon3D_1.perceptions.txt";

/** The capture holds one perception message per line. */
std::vector<std::string> ReadMessages()
{
    std::vector<std::string> messages;
    std::ifstream in(kMessages);
    std::string line;
    while (std::getline(in, line))
    {
        messages.push_back(line);
    }
    return messages;
}

void BM_ParsePlayonPerceptions(benchmark::State& state)
{
    const std::vector<std::string> messages = ReadMessages();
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
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * messages.size()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParsePlayonPerceptions);

} // namespace

BENCHMARK_MAIN();
