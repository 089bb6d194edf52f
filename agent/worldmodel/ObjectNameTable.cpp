/*
 * Builds the map from vision names to ids: the fixed landmarks and ball, then TEAMMATEn and
 * OPPONENTn, each numbered from 1 onto consecutive ids.
 */
#include "agent/worldmodel/ObjectNameTable.h"

#include "agent/worldmodel/WorldModelTypes.h"

std::map<std::string, int> MakeObjectNameTable(int teammateCount, int opponentCount)
{
    std::map<std::string, int> table = {
        {"F1L", VO_F1L}, {"F1R", VO_F1R}, {"F2L", VO_F2L}, {"F2R", VO_F2R},
        {"G1L", VO_G1L}, {"G1R", VO_G1R}, {"G2L", VO_G2L}, {"G2R", VO_G2R},
        {"B", VO_BALL}};
    for (int n = 1; n <= teammateCount; ++n)
    {
        table["TEAMMATE" + std::to_string(n)] = VO_TEAMMATE1 + n - 1;
    }
    // Opponent ids follow straight after the teammates': with 11 teammates OPPONENT1 is
    // VO_TEAMMATE1 + 11; a count of 0 adds no names.
    const int firstOpponent = VO_TEAMMATE1 + teammateCount;
    for (int n = 1; n <= opponentCount; ++n)
    {
        table["OPPONENT" + std::to_string(n)] = firstOpponent + n - 1;
    }
    return table;
}
