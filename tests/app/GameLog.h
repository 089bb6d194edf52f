#ifndef TESTS_APP_GAMELOG_H
#define TESTS_APP_GAMELOG_H

#include <string>
#include <vector>

/** One robot in one cycle of the test server's ground-truth log. */
struct LoggedPlayer
{
    std::string side;
    int unum = 0;
    float x = 0;
    float y = 0;
    bool fallen = false;
    bool touch = false;
};

/** A robot that the referee moved in one cycle. */
struct LoggedMove
{
    std::string side;
    int unum = 0;
};

/** One cycle of the ground-truth log. */
struct LoggedCycle
{
    float time = 0;
    std::string playMode;
    float ballX = 0;
    float ballY = 0;
    std::vector<LoggedPlayer> players;
    std::vector<LoggedMove> moves;
};

/** The cycles of a ground-truth log file, in order (the summary line left out). */
class GameLog
{
public:
    explicit GameLog(const std::string& file);

    const std::vector<LoggedCycle>& GetCycles() const { return mCycles; }
    /** The index of the first cycle at or after from whose play mode begins with prefix; -1 when none. */
    int FindPlayMode(const std::string& prefix, int from = 0) const;
    /** The index of the first cycle after the line-up before the kick-off; -1 when none. A
     *  robot that touches the ball at once turns the kick-off into PlayOn within that cycle. */
    int FindGameStart() const;
    /** The index of the first cycle at or after from in which a robot touches the ball; -1 when none. */
    int FindTouch(int from) const;

private:
    std::vector<LoggedCycle> mCycles;
};

#endif
