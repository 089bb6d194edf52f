#ifndef TESTS_AGENT_DECISIONHARNESS_H
#define TESTS_AGENT_DECISIONHARNESS_H

#include "worldmodel/WorldModelHarness.h"
#include "agent/OppModel.h"
#include "agent/Tactic.h"
#include "agent/TacticDecision.h"
#include "skill/WalkToParam.h"
#include "support/WorldModelSetup.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

/** A moment of play as the agent would perceive it, in the field frame. */
struct Scene
{
    FieldSizes field;
    int unum = 2;
    /** TI_NONE leaves the side out of the game state. */
    int side = TI_LEFT;
    std::string playMode = "PlayOn";
    /** With the landmarks in view the agent is localised at `me`, facing `heading`;
     *  without, its torso stays at the origin and only the heading is set. */
    bool located = true;
    salt::Vector3f me{0.0f, 0.0f, 0.4f};
    float heading = 0.0f;
    salt::Vector3f ball{0.0f, 0.0f, 0.04f};
    /** Where the ball was in the cycle before, for a rolling ball. */
    std::optional<salt::Vector3f> ballBefore;
    /** Seen teammates by uniform number; the others are not seen. */
    std::map<int, salt::Vector3f> teammates;
    /** The team name the opponents are seen under. */
    std::string opponentTeam = "Rival";
    /** Seen opponents, in the order of the vision message. */
    std::vector<salt::Vector3f> opponents;

    // Each sets one of the above and gives the scene back, so that a table's case
    // builds its scene in one expression.
    Scene& Field(const FieldSizes& sizes);
    Scene& Unum(int number);
    Scene& Side(int teamIndex);
    Scene& PlayMode(const std::string& name);
    Scene& Me(const salt::Vector3f& position);
    Scene& Heading(float degrees);
    Scene& BallAt(const salt::Vector3f& position);
    Scene& BallFrom(const salt::Vector3f& position);
    Scene& Teammates(const std::map<int, salt::Vector3f>& seen);
    Scene& OpponentTeam(const std::string& name);
    Scene& Opponents(const std::vector<salt::Vector3f>& seen);
};

/** A player's torso position at (x, y). */
salt::Vector3f Player(float x, float y);
/** A ball lying at (x, y). */
salt::Vector3f Ball(float x, float y);
/** A ball lying ahead and right of the scene's agent, by its heading. */
salt::Vector3f BallBy(const Scene& scene, float ahead, float right);
/** Agent number 1, not localised, with the ball at its feet and teammates 2 and 3
 *  read 2 m to either side: mirrored readings give exactly equal distances. */
Scene MirroredTeammatesScene();

/** The world model, the opponent model and the tactic as the agent's node tree
 *  holds them, on the league's field. */
class DecisionTest : public WorldModelTest
{
protected:
    DecisionTest();

    /** A new agent (world model, opponent model, tactic) perceives the scene for
     *  three cycles, so that the ball's history settles (a ball with ballBefore
     *  rolls in the last cycle). A new one, because the world model keeps the
     *  first uniform number and side it is told. */
    void Perceive(const Scene& scene);
    /** The same agent perceives the scene for three more cycles. */
    void PerceiveAgain(const Scene& scene);

    std::shared_ptr<OppModel> mOpp;
    std::shared_ptr<Tactic> mTactic;

private:
    void InstallAgent(const FieldSizes& field);
    std::string Message(const Scene& scene, const salt::Vector3f& ball) const;
};

/** The point length away from `from` in the direction degrees. */
salt::Vector2f Polar(const salt::Vector2f& from, float length, float degrees);
/** The turn (degrees) that puts a point 0.2 m behind the ball offset beside the line through it. */
float TurnFor(float offset);

/** A decision as text, for readable comparisons: "walkto 1 2 90 0", "kick -2", "block 0.5". */
std::string Describe(const TacticDecision& decision);

/** Whether the decision is "walkto" to (x, y) with heading and mode, to within tolerance. */
::testing::AssertionResult WalksTo(const TacticDecision& decision, float x, float y, float heading, int mode,
                                   float tolerance = 2e-3f);
::testing::AssertionResult WalksTo(const TacticDecision& decision, const WalkToParam& walk, float tolerance = 2e-3f);
::testing::AssertionResult Kicks(const TacticDecision& decision, int kick);
::testing::AssertionResult Blocks(const TacticDecision& decision, float offset, float tolerance = 2e-3f);

#endif
