/*
 * Locates the recorded server captures below the fixtures folder set at build time, and reads one
 * as a list of messages, one per line.
 */
#include "support/FixtureMessages.h"

#include <fstream>

namespace
{
const char* const kCaptureExtension = ".txt";
const char* const kSentMarker = ".sent.";
const char* const kPerceptionsOfPlayer = "agent_Zarvon3D_1.perceptions.txt";
} // namespace

std::filesystem::path RealServerDir()
{
    return std::filesystem::path(ZARVON_FIXTURES_DIR) / "real-server";
}

std::filesystem::path RealServerPerceptions(const std::string& session)
{
    return RealServerDir() / session / kPerceptionsOfPlayer;
}

std::vector<std::filesystem::path> RealServerCaptureFiles()
{
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(RealServerDir()))
    {
        return files;
    }
    // The walk is recursive, so it finds the captures in every session's subfolder, in whatever
    // order the iterator yields them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RealServerDir()))
    {
        if (entry.is_regular_file() && entry.path().extension() == kCaptureExtension)
        {
            files.push_back(entry.path());
        }
    }
    return files;
}

std::vector<std::string> ReadFixtureMessages(const std::filesystem::path& file)
{
    const bool sent = file.filename().string().find(kSentMarker) != std::string::npos;
    std::vector<std::string> messages;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        if (sent)
        {
            // A line with no tab gives npos, and npos + 1 wraps to 0, so nothing is erased and the
            // whole line is kept.
            line.erase(0, line.find('\t') + 1);
        }
        messages.push_back(line);
    }
    return messages;
}
