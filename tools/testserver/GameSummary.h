#ifndef TESTSERVER_GAMESUMMARY_H
#define TESTSERVER_GAMESUMMARY_H

#include "CycleRecord.h"

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace testserver
{

/** What happened to each robot over the game, gathered cycle by cycle. */
class GameSummary
{
public:
    /** One cycle longer than this much horizontal travel (m) is a beam, not a step. */
    static constexpr float kMaxStride = 0.5f;

    struct RobotTotals
    {
        std::string team;
        std::string side;
        int unum = 0;
        int cycles = 0;
        int falls = 0;
        float timeLying = 0.0f;
        float distance = 0.0f;
        /** Touches of the ball: each run of cycles in contact with it is one. */
        int touches = 0;
        /** Cycles in which a beam command of its agent was carried out. */
        int beams = 0;
        /** Times the referee moved it. */
        int moved = 0;
        /** Cycles in which the self-collision rule found any of its boxes colliding. */
        int selfCollisionCycles = 0;
        int fouls = 0;
        bool fallen = false;
        bool touching = false;
        salt::Vector3f lastTorso;
    };

    explicit GameSummary(float step) : mStep(step) {}

    void Add(const CycleRecord& cycle);

    /** The table for a person. */
    void Print(std::ostream& out) const;
    /** One JSON object. */
    void WriteJson(std::ostream& out) const;

    const std::map<int, RobotTotals>& GetRobots() const { return mRobots; }
    /** The referee's free kicks and goals not counted, with the game time of each. */
    const std::vector<std::pair<float, RefereeCall>>& GetAwards() const { return mAwards; }

private:
    void WriteAwards(std::ostream& out, RefereeCall::Kind kind) const;

    float mStep;
    float mTime = 0.0f;
    std::string mPlayMode;
    int mScoreLeft = 0;
    int mScoreRight = 0;
    std::map<int, RobotTotals> mRobots;
    std::vector<std::pair<float, RefereeCall>> mAwards;
    /** Bodies whose physics failed, by game time. */
    std::vector<std::pair<float, PhysicsFailure>> mFailures;
};

} // namespace testserver

#endif
