#include "agent/worldmodel/ObjectNameTable.h"

// Three a side: the opponents are numbered from 12 on.
std::map<std::string, int> MakeObjectNameTable()
{
    return MakeObjectNameTable(3, 3);
}
