#include "agent/worldmodel/ObjectNameTable.h"

// The standard build's teams: eleven a side.
std::map<std::string, int> MakeObjectNameTable()
{
    return MakeObjectNameTable(11, 11);
}
