#ifndef SOCCER_GAMESTATEPERCEPTOR_H
#define SOCCER_GAMESTATEPERCEPTOR_H

#include "oxygen/Perceptor.h"

namespace oxygen
{

/** The game state as the agent sees it: "(GS (sl L) (sr R) (t T) (pm MODE))",
 *  with "(unum N) (team SIDE)" in front once, in the first message after the
 *  agent was entered into the game. Nothing without a game state. */
class GameStatePerceptor : public Perceptor
{
public:
    bool Percept(PredicateList& predicates) override;

private:
    bool mReportedEntry = false;
};

class Class_GameStatePerceptor : public zeitgeist::ConcreteClass<GameStatePerceptor>
{
public:
    Class_GameStatePerceptor() : ConcreteClass("GameStatePerceptor", "oxygen/Perceptor") {}
};

} // namespace oxygen

#endif
