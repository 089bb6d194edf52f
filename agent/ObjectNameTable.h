#ifndef AGENT_OBJECTNAMETABLE_H
#define AGENT_OBJECTNAMETABLE_H

#include <map>
#include <string>

/** The world model's vision object names with their VisionObject ids: the
 *  landmarks, the ball, then the teammates by uniform number and the opponents
 *  in order of appearance. Each build defines its own table in its own source
 *  file; the three-player build replaces this one's definition. */
std::map<std::string, int> MakeObjectNameTable();

#endif // AGENT_OBJECTNAMETABLE_H
