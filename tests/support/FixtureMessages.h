#ifndef TESTS_SUPPORT_FIXTUREMESSAGES_H
#define TESTS_SUPPORT_FIXTUREMESSAGES_H

#include <filesystem>
#include <string>
#include <vector>

/** The folder of the league server's recorded messages, one session a subfolder. */
std::filesystem::path RealServerDir();

/** The perception messages player 1 received in a recorded session, e.g. "playon". */
std::filesystem::path RealServerPerceptions(const std::string& session);

/** Every capture file below the recordings' folder; none when it is absent. */
std::vector<std::filesystem::path> RealServerCaptureFiles();

/** The messages of a capture file, one per line; in the "sent" files each line is
 *  the index of the answered perception, a tab, then the message, and only the
 *  message is kept. None when the file is absent. */
std::vector<std::string> ReadFixtureMessages(const std::filesystem::path& file);

#endif
