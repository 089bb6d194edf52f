#ifndef TESTSERVER_TESTSERVER_H
#define TESTSERVER_TESTSERVER_H

#include "Connection.h"
#include "CycleRecord.h"
#include "GameSummary.h"
#include "GroundTruthLog.h"
#include "Listener.h"
#include "Referee.h"
#include "ServerClock.h"
#include "ServerOptions.h"
#include "oxygen/PredicateList.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testserver
{

class FieldSimulation;

/** Serves one in-process game to agents over TCP as the league's server
 *  would: framing, scene and init, perceptions each cycle, commands realised
 *  with the server's latency, the referee's game flow, and a control port.
 *  Single-threaded: every wait is a poll with a time-out, and a peer's bad
 *  input costs only that peer. */
class TestServer
{
public:
    /** The only robot scene agents may load ("nao_hetero.rsg" of type 0 is the same robot). */
    inline static const std::string kRobotScene = "rsg/agent/nao/nao.rsg";

    /** Paces and times its peers by clock (the wall clock but in tests). */
    TestServer(const ServerOptions& options, FieldSimulation& field, const ServerClock& clock);

    /** Opens the ports and the log; false with error set on failure. */
    bool Start(std::string& error);
    /** Runs cycles until the duration has passed, (killsim) arrives, a stop is
     *  requested or the physics fails; then closes every connection and reports
     *  the summary. False when the physics failed. */
    bool Run();

    /** Safe in a signal handler: the run ends after the current cycle. */
    static void RequestStop(int signal = 0);

    std::uint16_t GetAgentPort() const { return mAgentListener.GetPort(); }
    std::uint16_t GetOpponentPort() const { return mOpponentListener.GetPort(); }
    std::uint16_t GetControlPort() const { return mControlListener.GetPort(); }

private:
    using TimePoint = ServerClock::TimePoint;

    struct Agent
    {
        std::unique_ptr<Connection> link;
        TimePoint connected;
        bool secondTeam = false;
        bool hasRobot = false;
        /** Set once its init was accepted, for the note. */
        bool entered = false;
        bool reportedMalformed = false;
        /** Was sent this cycle's perception, so the cycle waits for its answer. */
        bool perceived = false;
        bool answered = false;
        /** Missed an answer deadline: not waited for until it speaks again. */
        bool late = false;
        /** This cycle waits for its answer (unless the options pace by the clock). */
        bool IsAwaited() const { return perceived && !late; }
        /** Commands of this cycle's answers, realised one cycle later, as the league's server does. */
        oxygen::PredicateList received;
        oxygen::PredicateList ready;
        /** The commands carried out in this cycle held a beam. */
        bool beamed = false;
    };

    /** A trainer's or monitor's connection to the control port. */
    struct Control
    {
        std::unique_ptr<Connection> link;
        /** When its last message came, or it connected. */
        TimePoint heard;
    };

    void RunCycles();
    void RunCycle();
    /** Drops the agents whose robot is still not built kSceneWait after they
     *  connected, and the control connections silent for kControlSilence. */
    void DropIdlePeers();
    /** Refuses an init among the commands of an agent not entered yet whose team
     *  name is too long or not a word, or names a third team: the agent is dropped. */
    bool RefuseInit(int id, const oxygen::PredicateList& commands);
    /** Drops the robots whose physics failed in the last step, and puts a failed ball back. */
    void CheckPhysics();
    void DropListed();
    /** Serves the ports until deadline; with untilAnswered, also returns once
     *  every agent has answered and marks those that did not as late. */
    void Serve(TimePoint deadline, bool untilAnswered);
    bool AllAnswered() const;
    /** When this cycle stops waiting for answers: never, when the options say to wait for them. */
    TimePoint AnswerDeadline() const;
    /** For poll(): the milliseconds until deadline, 0 once it has passed, -1 for a wait without end. */
    int MillisecondsUntil(TimePoint deadline) const;
    void Accept(const Listener& listener, bool secondTeam, bool control);
    void ReadAgent(int id, Agent& agent);
    void HandleAgentMessage(int id, Agent& agent, const std::string& text);
    /** Reads a control connection; false when it closed or sent garbage (a
     *  message that does not parse, or one too long): it is then dropped. */
    bool ReadControl(Control& control);
    /** False when the text is not a message of commands. */
    bool HandleControlMessage(const std::string& text);
    /** Carries out one control command, or refuses it with a line when it is not
     *  written as the server takes it; a command the server does not know is ignored. */
    void HandleControlCommand(const oxygen::Predicate& command);
    void Drop(int id);
    /** The scene file that a scene command asks for, when it is one the server serves. */
    static std::optional<std::string> RobotSceneOf(const oxygen::Predicate& scene);
    oxygen::Predicate TakeForSecondTeam(const oxygen::Predicate& init) const;
    /** Has a second-team agent see the teams as the league's server shows two teams to
     *  each of them: its own under the name its init gave, not the server's, and a team
     *  of that name (the first, when both gave the same) under the server's name for its own. */
    void ShowOwnTeamAsNamed(int id, const oxygen::Predicate& init);
    CycleRecord Record(const std::vector<int>& touchers);
    void ReportEntries();
    /** The referee's free kicks and goals not counted, for a person. */
    void ReportCalls();
    /** (playMode NAME): false when NAME is no play mode. */
    bool SetPlayMode(const oxygen::Predicate& command);
    /** (kickOff Left|Right): false for another side. */
    bool KickOff(const oxygen::Predicate& command);
    /** (ball (pos X Y Z)(vel X Y Z)), either part left out: pos keeps the ball's place, vel is 0.
     *  False, the ball untouched, when a part is not three finite numbers. */
    bool MoveBall(const oxygen::Predicate& command);
    /** (agent (unum N)(team Left|Right)(pos X Y Z)): the robot's torso to that place, as the
     *  league's trainer command does. False, nothing moved, when a part is not as written. */
    bool MoveAgent(const oxygen::Predicate& command);
    /** (killsim): the run ends. */
    bool Kill(const oxygen::Predicate& command);
    bool DurationPassed() const;
    void Finish();

    ServerOptions mOptions;
    FieldSimulation& mField;
    const ServerClock& mClock;
    Referee mReferee;
    GameSummary mSummary;
    GroundTruthLog mLog;
    Listener mAgentListener;
    Listener mOpponentListener;
    Listener mControlListener;
    std::map<int, Agent> mAgents;
    /** By descriptor. */
    std::map<int, Control> mControls;
    int mLastId = 0;
    std::vector<int> mDropped;
    /** This cycle's, for the record. */
    std::vector<PhysicsFailure> mFailures;
    bool mKilled = false;
    oxygen::EPlayMode mLastPlayMode = oxygen::PM_BEFORE_KICK_OFF;
};

} // namespace testserver

#endif
