#ifndef AGENT_OBJECTNAMETABLE_H
#define AGENT_OBJECTNAMETABLE_H

#include <map>
#include <string>

/** The world model's vision object names with their VisionObject ids: the
 *  landmarks, the ball, then the teammates by uniform number and the opponents
 *  in order of appearance. Each build defines it in its own source file, which
 *  holds nothing else; the three-player build links its own in place of the
 *  standard one. */
std::map<std::string, int> MakeObjectNameTable();

/** The table for teams of the given sizes: the opponents follow directly after
 *  the last teammate. */
std::map<std::string, int> MakeObjectNameTable(int teammateCount, int opponentCount);

#endif // AGENT_OBJECTNAMETABLE_H
