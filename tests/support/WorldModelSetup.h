#ifndef TESTS_SUPPORT_WORLDMODELSETUP_H
#define TESTS_SUPPORT_WORLDMODELSETUP_H

#include <memory>

class WorldModel;

namespace zeitgeist
{
class Core;
}

/** The soccer field sizes of the script variables; the defaults are the league's. */
struct FieldSizes
{
    float length = 30.0f;
    float width = 20.0f;
    float goalWidth = 2.1f;
    float goalDepth = 0.6f;
    float goalHeight = 0.8f;
    float penaltyLength = 1.8f;
    float penaltyWidth = 3.9f;
};

/** A field 12 m long and 8 m wide with its goal 1.4 m wide: the field that the
 *  formation places, the goal-kick places, the field zones and the measures across
 *  the goal are written for, so that on it every one of them keeps its written number. */
constexpr FieldSizes kTwelveByEightField{12.0f, 8.0f, 1.4f};

/** Registers the parser and world-model classes where nothing has yet, as start-up
 *  and the plugin registry do, and installs a world model at agent 1's path. */
std::shared_ptr<WorldModel> InstallWorldModel(zeitgeist::Core& core);

/** Sets the field sizes as the start-up script does and lets the world model read
 *  them, as its first thinking cycle does. */
void SetupField(zeitgeist::Core& core, WorldModel& worldModel, const FieldSizes& sizes = FieldSizes());

#endif
