#ifndef TESTSERVER_GROUNDTRUTHLOG_H
#define TESTSERVER_GROUNDTRUTHLOG_H

#include "CycleRecord.h"

#include <fstream>
#include <string>

namespace testserver
{

class GameSummary;

/** The ground truth of a game as JSON lines: one object per cycle, then
 *  {"summary": ...} at the end. */
class GroundTruthLog
{
public:
    /** False with error set when the file cannot be written. */
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return mFile.is_open(); }

    void Write(const CycleRecord& cycle);
    void WriteSummary(const GameSummary& summary);

private:
    std::ofstream mFile;
};

} // namespace testserver

#endif
