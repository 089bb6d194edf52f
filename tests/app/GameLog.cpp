/*
 * Reads a JSON-lines ground-truth log into one LoggedCycle per line that starts like a cycle,
 * using three regular expressions: one for time, play mode and ball, and two that are run over the
 * whole line for every robot entry and every referee move. The Find methods then scan the cycles
 * in order by index and return -1 when nothing matches.
 */
#include "GameLog.h"

#include <cstdlib>
#include <fstream>
#include <regex>

namespace
{
const std::string kBeforeKickOff = "BeforeKickOff";
// strtof gives 0 for text that is not a number, so such a null reads as 0.
float Number(const std::string& text)
{
    // the log writes null for a value that is not finite
    return std::strtof(text.c_str(), nullptr);
}
} // namespace

GameLog::GameLog(const std::string& file)
{
    static const std::regex cycle(R"re(^\{"time":([^,]+),"gameTime":[^,]+,"playMode":"([^"]*)".*?"ball":\{"pos":\[([^,]+),([^,]+),)re");
    static const std::regex robot(R"re("side":"(\w*)","unum":(\d+),"pos":\[([^,]+),([^,]+),[^\]]+\],"heading":[^,]+,"height":[^,]+,"fallen":(true|false),"touch":(true|false))re");
    static const std::regex move(R"re("call":"moved","reason":"[^"]*","robot":\d+,"side":"(\w*)","unum":(\d+))re");
    std::ifstream log(file);
    std::string line;
    std::smatch match;
    while (std::getline(log, line))
    {
        // Lines that do not start like a cycle, such as the summary, are skipped.
        if (!std::regex_search(line, match, cycle))
        {
            continue;
        }
        LoggedCycle entry{Number(match[1]), match[2], Number(match[3]), Number(match[4]), {}, {}};
        for (auto it = std::sregex_iterator(line.begin(), line.end(), robot); it != std::sregex_iterator(); ++it)
        {
            const std::smatch& m = *it;
            entry.players.push_back({m[1], std::atoi(m[2].str().c_str()), Number(m[3]), Number(m[4]), m[5] == "true",
                                     m[6] == "true"});
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), move); it != std::sregex_iterator(); ++it)
        {
            entry.moves.push_back({(*it)[1], std::atoi((*it)[2].str().c_str())});
        }
        mCycles.push_back(std::move(entry));
    }
}

int GameLog::FindPlayMode(const std::string& prefix, int from) const
{
    for (int i = from; i < static_cast<int>(mCycles.size()); ++i)
    {
        // rfind from position 0 is a prefix test; an empty prefix matches the cycle at from.
        if (mCycles[i].playMode.rfind(prefix, 0) == 0)
        {
            return i;
        }
    }
    return -1;
}

int GameLog::FindGameStart() const
{
    // Starting at 1 means a log that begins past the line-up has no start, and the result is never
    // 0.
    for (int i = 1; i < static_cast<int>(mCycles.size()); ++i)
    {
        if (mCycles[i - 1].playMode == kBeforeKickOff && mCycles[i].playMode != kBeforeKickOff)
        {
            return i;
        }
    }
    return -1;
}

int GameLog::FindTouch(int from) const
{
    for (int i = from; i < static_cast<int>(mCycles.size()); ++i)
    {
        for (const LoggedPlayer& player : mCycles[i].players)
        {
            if (player.touch)
            {
                return i;
            }
        }
    }
    return -1;
}
