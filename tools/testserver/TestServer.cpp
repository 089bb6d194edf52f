/*
 * Runs the test server's game loop. Each cycle carries out the commands the agents sent earlier,
 * steps the field simulation, lets the referee judge, records and logs the cycle, and sends every
 * robot its perception. Between cycles, Serve polls the three listeners, the agent links and the
 * control links, so that answers, new peers and control commands arrive. Cycles are paced either
 * by the agents' answers or by a 20 ms clock. An agent first connects, then builds its robot with
 * a scene message, then enters the game once an init gives it a side and number; removals are
 * queued in mDropped and carried out by DropListed once no loop over mAgents is running.
 */
#include "TestServer.h"

#include "FieldSimulation.h"
#include "oxygen/PhysicsError.h"
#include "oxygen/SensorFormat.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <iomanip>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace testserver
{

namespace
{
// Set from a signal handler, hence sig_atomic_t; it is read at the top of each cycle and of each
// poll round, so a stop takes effect only at those points.
volatile std::sig_atomic_t gStopRequested = 0;

// The step of the clock pacing, and in seconds (0.02) the cycle length the summary is built with.
constexpr auto kCycle = std::chrono::milliseconds(20);
/** A real-time server that fell this far behind the clock starts counting afresh. */
constexpr auto kMaxLag = std::chrono::milliseconds(100);
// An agent asking for this scene, with type 0 or no type, is given the served robot as well.
const std::string kHeteroScene = "rsg/agent/nao/nao_hetero.rsg";
// Its presence among a cycle's realized commands marks the robot as beamed in that cycle's record.
const std::string kBeam = "beam";
/** A torso whose up axis leans further than 60 degrees from the vertical is lying. */
constexpr float kMinUprightness = 0.5f;

/** The deadline of a wait without one. */
constexpr auto kNever = ServerClock::TimePoint::max();

// A linear search over every mode from 0 to PM_COUNT-1 with exact name comparison; an empty or
// unknown name gives nullopt, which SetPlayMode reports as a refusal.
std::optional<oxygen::EPlayMode> FindPlayMode(const std::string& name)
{
    for (int mode = 0; mode < oxygen::PM_COUNT; ++mode)
    {
        if (oxygen::GameStateAspect::GetPlayModeName(static_cast<oxygen::EPlayMode>(mode)) == name)
        {
            return static_cast<oxygen::EPlayMode>(mode);
        }
    }
    return std::nullopt;
}

/** "Left" or "Right", as the control commands name the sides. */
oxygen::ETeamIndex SideOfWord(const std::string& word)
{
    // Only these two exact spellings count: "left" or "RIGHT" give TI_NONE, which every caller
    // treats as a refusal.
    return word == "Left" ? oxygen::TI_LEFT : (word == "Right" ? oxygen::TI_RIGHT : oxygen::TI_NONE);
}

// The control commands are read strictly, unlike the perceptions' looser format:
// a number is a whole word, finite, and a part holds what it should and no more.

/** The part (key ...) of a control command, key word first; nullptr when it has none. */
const zeitgeist::ParameterList* FindPart(const oxygen::Predicate& command, const std::string& key)
{
    // Only a part whose first element is the key word matches; words, numbers, empty parts and
    // parts headed by something else are passed over, and the first match wins, so a second (pos
    // ...) is ignored.
    const zeitgeist::ParameterList& parameters = command.GetParameters();
    for (auto pos = parameters.begin(); pos != parameters.end(); ++pos)
    {
        const zeitgeist::ParameterList* part = parameters.GetList(pos);
        const auto* word = part != nullptr && !part->IsEmpty() ? std::get_if<std::string>(&*part->begin()) : nullptr;
        if (word != nullptr && *word == key)
        {
            return part;
        }
    }
    return nullptr;
}

/** The one word of the part (key WORD); nullopt when it is missing or holds anything else. */
std::optional<std::string> ReadWord(const oxygen::Predicate& command, const std::string& key)
{
    const zeitgeist::ParameterList* part = FindPart(command, key);
    // Size 2 means the key plus exactly one word, so (unum) and (unum 3 4) both give nullopt.
    const auto* word = part != nullptr && part->GetSize() == 2 ? std::get_if<std::string>(&(*part)[1]) : nullptr;
    return word != nullptr ? std::optional<std::string>(*word) : std::nullopt;
}

/** The part (key X Y Z) into v: exactly three numbers that a float holds; false, v untouched, otherwise. */
bool ReadVectorPart(const zeitgeist::ParameterList& part, salt::Vector3f& v)
{
    constexpr int kSize = 3;
    // For example, (pos 1 2 3) has four elements, the key and three numbers.
    if (part.GetSize() != 1 + kSize)
    {
        return false;
    }
    // Reading into a temporary keeps v untouched on failure: (pos 1 x 3) fails at the second
    // number, and v keeps its old value.
    salt::Vector3f read;
    for (int i = 0; i < kSize; ++i)
    {
        const auto* word = std::get_if<std::string>(&part[1 + i]);
        double number = 0;
        // The ±FLT_MAX bounds keep the cast to float finite, so "1e39" is refused rather than
        // turned into infinity.
        if (word == nullptr || !ReadNumber(*word, -FLT_MAX, FLT_MAX, number))
        {
            return false;
        }
        read[i] = static_cast<float>(number);
    }
    v = read;
    return true;
}

/** The part (key X Y Z) of command into v; false, v untouched, when it is missing or not so. */
bool ReadVector(const oxygen::Predicate& command, const std::string& key, salt::Vector3f& v)
{
    const zeitgeist::ParameterList* part = FindPart(command, key);
    return part != nullptr && ReadVectorPart(*part, v);
}

/** As ReadVector, but a part that is missing leaves v as it is and is no fault. */
bool ReadOptionalVector(const oxygen::Predicate& command, const std::string& key, salt::Vector3f& v)
{
    const zeitgeist::ParameterList* part = FindPart(command, key);
    return part == nullptr || ReadVectorPart(*part, v);
}

/** The first word of a command, as (playMode NAME) and (kickOff SIDE) hold it; empty when none. */
std::string FirstWord(const oxygen::Predicate& command)
{
    std::string word;
    // When the first parameter is missing or not a word, word stays empty, and FindPlayMode and
    // SideOfWord then refuse it.
    oxygen::Predicate::GetValue(oxygen::Predicate::Iterator(command.GetParameters()), word);
    return word;
}

bool IsBlank(const std::string& text)
{
    // An empty text counts as blank too, so an empty message is told apart from a malformed one.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

/** The team an init names; nullopt when it names none. */
std::optional<std::string> TeamNameOf(const oxygen::Predicate& init)
{
    oxygen::Predicate::Iterator iter;
    std::string team;
    return init.FindParameter(iter, "teamname") && oxygen::Predicate::GetValue(iter, team)
               ? std::optional<std::string>(team)
               : std::nullopt;
}
} // namespace

// The referee counts the kick-off delay from the options, and the summary receives the cycle
// length in seconds.
TestServer::TestServer(const ServerOptions& options, FieldSimulation& field, const ServerClock& clock)
    : mOptions(options), mField(field), mClock(clock), mReferee(field, options.kickOffDelay),
      mSummary(std::chrono::duration<float>(kCycle).count())
{
}

// Only raises the flag, so the cycle or poll round under way still completes before the loop ends.
void TestServer::RequestStop(int)
{
    gStopRequested = 1;
}

bool TestServer::Start(std::string& error)
{
    // The listeners open in order; the first failure leaves its message in error and stops the
    // rest from opening. The log opens only when a file is named.
    if (!mAgentListener.Open(mOptions.agentPort, error) || !mOpponentListener.Open(mOptions.opponentPort, error) ||
        !mControlListener.Open(mOptions.controlPort, error))
    {
        return false;
    }
    return mOptions.logFile.empty() || mLog.Open(mOptions.logFile, error);
}

bool TestServer::Run()
{
    std::cout << "zarvon3d-testserver: agents on 127.0.0.1:" << GetAgentPort() << ", team " << mOptions.opponentTeam
              << " on port " << GetOpponentPort() << ", control on port " << GetControlPort() << ", "
              << (mOptions.realTime ? "real-time" : "fast") << " pacing" << std::endl;
    bool failed = false;
    try
    {
        RunCycles();
    }
    catch (const oxygen::PhysicsError& error)
    {
        // the game ends with what was played so far, and says why
        std::cout << "the physics failed (" << error.what() << "): stopped" << std::endl;
        failed = true;
    }
    // Finish runs after a physics failure too, so the summary and the log's summary still cover
    // the cycles played.
    Finish();
    return !failed;
}

void TestServer::RunCycles()
{
    // tick is the clock time at which the latest clock-paced cycle was due.
    auto tick = mClock.Now();
    // The loop ends on a signal, on killsim, or once the game time reaches the duration.
    while (gStopRequested == 0 && !mKilled && !DurationPassed())
    {
        RunCycle();
        // with every agent late, none is waited for: the server is paced by the clock and
        // still reads, or it would never hear the late ones, new agents or the control port
        const bool waitForAgents =
            !mOptions.realTime && std::any_of(mAgents.begin(), mAgents.end(), [](const auto& entry) {
                return entry.second.IsAwaited();
            });
        if (waitForAgents)
        {
            // In fast pacing the wait ends as soon as every awaited agent has answered, or at the
            // answer timeout; the next cycle then follows at once.
            Serve(AnswerDeadline(), true);
            // the kick-off's delay runs no faster than the clock, time for agents started later to join
            if (!mReferee.AwaitsKickOff())
            {
                // Restarting tick here keeps a later switch to clock pacing from trying to catch
                // up on the cycles that ran ahead of the clock.
                tick = mClock.Now();
                continue;
            }
        }
        // real time, nobody to wait for, or the kick-off to come: at most one cycle per 20 ms of the clock
        tick += kCycle;
        // For example, a cycle that stalled for 300 ms leaves tick 280 ms behind even after the
        // step. That is more than kMaxLag, so tick is set to now, and the following cycles are
        // paced from now instead of running back to back to make up 14 cycles.
        if (mClock.Now() - tick > kMaxLag)
        {
            tick = mClock.Now();
        }
        // When tick has already passed, Serve still reads once with a zero timeout before the next
        // cycle.
        Serve(tick, false);
    }
}

TestServer::TimePoint TestServer::AnswerDeadline() const
{
    // A timeout of 0 means no deadline; kNever later turns into poll's infinite timeout of -1.
    return mOptions.answerTimeoutMs == 0 ? kNever : mClock.Now() + std::chrono::milliseconds(mOptions.answerTimeoutMs);
}

int TestServer::MillisecondsUntil(TimePoint deadline) const
{
    if (deadline == kNever)
    {
        return -1;
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - mClock.Now());
    // Rounded up so that poll never wakes before the deadline: 1500 µs left gives 2 ms, and a
    // passed deadline gives 0, a single non-blocking read.
    return left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999) / 1000);
}

// Commands go through two buffers. An answer to the perception sent in cycle n lands in received
// during the following Serve, moves to ready in cycle n+1, and is realized in the step of cycle
// n+2.
void TestServer::RunCycle()
{
    DropIdlePeers();
    for (auto& [id, agent] : mAgents)
    {
        // Reset each cycle, so the record marks a beam only in the cycle it was realized.
        agent.beamed = false;
        // The init check comes before realizing, so a refused team name never reaches the field;
        // the refused agent is removed by the DropListed below.
        if (agent.hasRobot && !RefuseInit(id, agent.ready))
        {
            mField.Realize(id, agent.ready);
            agent.beamed = std::any_of(agent.ready.begin(), agent.ready.end(),
                                       [](const oxygen::Predicate& command) { return command.GetName() == kBeam; });
        }
        agent.ready = std::move(agent.received);
        agent.received = oxygen::PredicateList();
    }
    // Robots refused this cycle are removed before the step, so they take no part in it.
    DropListed();
    mField.Step();
    // Checked right after the step, so a robot whose physics failed is neither judged nor sent a
    // perception.
    CheckPhysics();

    std::vector<int> robots;
    for (const auto& [id, agent] : mAgents)
    {
        if (agent.hasRobot)
        {
            robots.push_back(id);
        }
    }
    const std::vector<int> touchers = mField.FindBallTouchers(robots);
    // The referee sees only robots still on the field after the physics check, together with those
    // touching the ball.
    mReferee.Update(robots, touchers);
    ReportEntries();
    ReportCalls();

    // Recorded after the referee's update, so this cycle's calls appear in the record.
    const CycleRecord record = Record(touchers);
    mSummary.Add(record);
    mLog.Write(record);

    for (int id : robots)
    {
        Agent& agent = mAgents[id];
        // The perception is sent after recording, so it shows the state the log holds for this
        // cycle.
        agent.perceived = agent.link->Send(mField.Perceive(id));
        // The agent is now expected to answer this perception; HandleAgentMessage sets the flag
        // again.
        agent.answered = false;
        if (!agent.perceived)
        {
            // a peer that closed its end has left, as when a read finds it closed
            if (!agent.link->IsClosed())
            {
                std::cout << "agent " << id << " does not take its messages: dropped" << std::endl;
            }
            mDropped.push_back(id);
        }
    }
    // Agents whose send failed are removed before Serve would poll their descriptors.
    DropListed();
}

// An agent without a robot is queued and dropped through DropListed, while control links are
// erased on the spot, since this loop is the only one walking mControls here.
void TestServer::DropIdlePeers()
{
    const auto now = mClock.Now();
    for (const auto& [id, agent] : mAgents)
    {
        if (!agent.hasRobot && now - agent.connected > kSceneWait)
        {
            std::cout << "agent " << id << " built no robot within " << kSceneWait.count() << " s: dropped"
                      << std::endl;
            mDropped.push_back(id);
        }
    }
    DropListed();
    for (auto control = mControls.begin(); control != mControls.end();)
    {
        if (now - control->second.heard > kControlSilence)
        {
            std::cout << "a control connection was silent for " << kControlSilence.count() << " s: dropped"
                      << std::endl;
            control = mControls.erase(control);
        }
        else
        {
            ++control;
        }
    }
}

bool TestServer::RefuseInit(int id, const oxygen::PredicateList& commands)
{
    const auto robot = mField.GetRobot(id);
    // Only robots that have not yet entered the game are checked; once the robot has info, its
    // inits pass unchecked, and an id without a robot passes as well.
    if (!robot || robot->info)
    {
        return false;
    }
    for (const oxygen::Predicate& command : commands)
    {
        // Only inits that name a team are checked; other commands, and inits without a team name,
        // are let through.
        const auto team = command.GetName() == "init" ? TeamNameOf(command) : std::nullopt;
        if (!team)
        {
            continue;
        }
        if (!IsTeamName(*team))
        {
            // such a name would go into every other agent's perception
            std::cout << "agent " << id << ": a team name of " << team->size()
                      << " characters refused (one word of at most " << kMaxTeamName << " plain characters): dropped"
                      << std::endl;
        }
        else if (mField.GetGameState().FindSide(*team) == oxygen::TI_NONE)
        {
            std::cout << "agent " << id << ": a third team (" << *team << ") refused: dropped" << std::endl;
        }
        else
        {
            // A well-formed name that the game state places on a side: later inits in the same
            // list are still checked.
            continue;
        }
        mDropped.push_back(id);
        // true tells RunCycle to skip realizing the agent's whole list.
        return true;
    }
    return false;
}

void TestServer::CheckPhysics()
{
    // Holds only this cycle's failures, which Record copies into the cycle's record.
    mFailures.clear();
    for (const auto& [id, agent] : mAgents)
    {
        const auto failure = agent.hasRobot ? mField.FindRobotFailure(id) : std::nullopt;
        if (!failure)
        {
            continue;
        }
        // one more step with it would abort the physics, and the game with it
        const auto robot = mField.GetRobot(id);
        // Once entered, the robot is named by side and number; before that, by its agent id.
        const std::string name = robot && robot->info ? oxygen::GameStateAspect::GetSideName(robot->info->side) + " " +
                                                             std::to_string(robot->info->unum)
                                                       : "agent " + std::to_string(id);
        std::cout << "agent " << id << " (" << name << "): its robot's physics failed (" << *failure
                  << "): dropped" << std::endl;
        mFailures.push_back({name, *failure});
        mDropped.push_back(id);
    }
    DropListed();
    if (const auto failure = mField.FindBallFailure())
    {
        std::cout << "the ball's physics failed (" << *failure << "): put back on the centre spot" << std::endl;
        mFailures.push_back({"ball", *failure});
        // The ball's centre goes one radius above the ground on the centre spot, so it rests on
        // the field.
        mField.PlaceBall(salt::Vector3f(0.0f, 0.0f, FieldSimulation::kBallRadius));
    }
}

// Drop ignores ids no longer present, so an id queued twice in one round does no harm.
void TestServer::DropListed()
{
    for (int id : mDropped)
    {
        Drop(id);
    }
    mDropped.clear();
}

void TestServer::ReportEntries()
{
    const oxygen::EPlayMode mode = mField.GetGameState().GetPlayMode();
    if (mode != mLastPlayMode)
    {
        std::cout << "play mode " << oxygen::GameStateAspect::GetPlayModeName(mode) << " at game time "
                  << mField.GetGameState().GetTime() << std::endl;
        mLastPlayMode = mode;
    }
    for (auto& [id, agent] : mAgents)
    {
        // entered is set only once, so each agent's team, side and number are printed a single
        // time.
        if (agent.hasRobot && !agent.entered)
        {
            const auto robot = mField.GetRobot(id);
            if (robot && robot->info)
            {
                agent.entered = true;
                std::cout << "agent " << id << " plays for " << robot->info->teamName << " as "
                          << oxygen::GameStateAspect::GetSideName(robot->info->side) << " " << robot->info->unum
                          << std::endl;
            }
        }
    }
}

void TestServer::ReportCalls()
{
    for (const RefereeCall& call : mReferee.GetCalls())
    {
        // Moved calls are left off the console, but Record still puts them in the log.
        if (call.kind != RefereeCall::Kind::Moved)
        {
            std::cout << Describe(call) << std::endl;
        }
    }
}

CycleRecord TestServer::Record(const std::vector<int>& touchers)
{
    oxygen::GameStateAspect& gameState = mField.GetGameState();
    CycleRecord record;
    record.time = mField.GetTime();
    record.gameTime = gameState.GetTime();
    record.playMode = oxygen::GameStateAspect::GetPlayModeName(gameState.GetPlayMode());
    record.scoreLeft = gameState.GetScore(oxygen::TI_LEFT);
    record.scoreRight = gameState.GetScore(oxygen::TI_RIGHT);
    record.ballPos = mField.GetBallPos();
    record.ballVel = mField.GetBallVel();
    for (const auto& [id, agent] : mAgents)
    {
        const auto robot = agent.hasRobot ? mField.GetRobot(id) : std::nullopt;
        if (!robot)
        {
            continue;
        }
        RobotRecord entry;
        entry.id = id;
        if (robot->info)
        {
            entry.team = robot->info->teamName;
            entry.side = oxygen::GameStateAspect::GetSideName(robot->info->side);
            entry.unum = robot->info->unum;
        }
        entry.torso = robot->torso;
        // The heading is the angle of the rotation's second column in the ground plane, in
        // degrees: pointing along +y gives 90, along -x gives 180.
        const salt::Vector3f forward = robot->rotation.Column(1);
        entry.heading = oxygen::ToDegrees(std::atan2(forward.y(), forward.x()));
        // The third column's z is the cosine of the torso's tilt, so a value below 0.5 means a
        // lean of more than 60 degrees.
        entry.fallen = robot->rotation.Column(2).z() < kMinUprightness;
        entry.touchedBall = std::find(touchers.begin(), touchers.end(), id) != touchers.end();
        entry.beamed = agent.beamed;
        entry.selfCollisions = robot->selfCollisions;
        record.robots.push_back(entry);
    }
    record.calls = mReferee.GetCalls();
    record.physicsFailures = mFailures;
    return record;
}

bool TestServer::AllAnswered() const
{
    // Agents that IsAwaited excludes count as done, so the wait concerns only those still owed an
    // answer.
    return std::all_of(mAgents.begin(), mAgents.end(), [](const auto& entry) {
        const Agent& agent = entry.second;
        return !agent.IsAwaited() || agent.answered;
    });
}

// The descriptors sit in a fixed order: the three listeners in slots 0 to 2, then every agent in
// owners order, then the control links. The fixed order lets each slot be matched back to its peer
// after poll.
void TestServer::Serve(TimePoint deadline, bool untilAnswered)
{
    std::vector<pollfd> fds;
    std::vector<int> owners;
    // owners: -1, -2, -3 the listeners, a positive id an agent, 0 the control peers (looked up by descriptor)
    for (;;)
    {
        // killsim ends the run once the cycle's answers are in, so that every
        // agent sees the link close in order rather than reset under its answer
        if (gStopRequested != 0 || (untilAnswered ? AllAnswered() : mKilled))
        {
            return;
        }
        // a server behind the clock still reads once: else a slow one read nothing
        // for many cycles, and then realised every answer that had piled up at once
        const int timeout = MillisecondsUntil(deadline);
        fds.clear();
        owners.clear();
        for (const auto* listener : {&mAgentListener, &mOpponentListener, &mControlListener})
        {
            fds.push_back({listener->GetDescriptor(), POLLIN, 0});
        }
        for (const auto& [id, agent] : mAgents)
        {
            // POLLOUT is asked for only while the link has unsent output; otherwise poll would
            // wake at once on every writable socket.
            const short events = POLLIN | (agent.link->HasBacklog() ? POLLOUT : 0);
            fds.push_back({agent.link->GetDescriptor(), events, 0});
            owners.push_back(id);
        }
        for (const auto& entry : mControls)
        {
            fds.push_back({entry.first, POLLIN, 0});
        }
        // A timeout, or an error such as a signal breaking poll, ends a zero-timeout round.
        // Otherwise the loop runs again: it rechecks the stop flag and recomputes the time left,
        // and once the deadline has passed, it makes one last non-blocking round.
        if (poll(fds.data(), fds.size(), timeout) <= 0)
        {
            if (timeout == 0)
            {
                break;
            }
            continue;
        }
        // New peers are accepted before reading, but only join the poll set in the next round.
        if (fds[0].revents != 0)
        {
            Accept(mAgentListener, false, false);
        }
        if (fds[1].revents != 0)
        {
            Accept(mOpponentListener, true, false);
        }
        if (fds[2].revents != 0)
        {
            Accept(mControlListener, false, true);
        }
        std::size_t slot = 3;
        for (int id : owners)
        {
            const pollfd& fd = fds[slot++];
            // Each agent is looked up again by id, and slots with no events are passed over.
            auto found = mAgents.find(id);
            if (found == mAgents.end() || fd.revents == 0)
            {
                continue;
            }
            // A failed flush queues the drop and skips reading from that link.
            if ((fd.revents & POLLOUT) != 0 && !found->second.link->Flush())
            {
                mDropped.push_back(id);
                continue;
            }
            // A hang-up or error also leads to a read, where Receive reports the link as closed.
            if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                ReadAgent(id, found->second);
            }
        }
        for (; slot < fds.size(); ++slot)
        {
            // mControls is keyed by descriptor, so the slot's fd finds its control link.
            auto found = mControls.find(fds[slot].fd);
            if (fds[slot].revents != 0 && found != mControls.end() && !ReadControl(found->second))
            {
                // Erasing the entry ends the control link at once, not through mDropped.
                mControls.erase(found);
            }
        }
        // Queued drops are applied before the next round, so their descriptors are not polled
        // again.
        DropListed();
        if (timeout == 0)
        {
            break;
        }
    }
    // Agents still unanswered after an answer wait are marked late; a later message from them
    // clears the mark in HandleAgentMessage.
    if (untilAnswered)
    {
        for (auto& [id, agent] : mAgents)
        {
            if (agent.IsAwaited() && !agent.answered)
            {
                agent.late = true;
                std::cout << "agent " << id << " did not answer in time: no longer waited for" << std::endl;
            }
        }
    }
}

// Drains every pending connection on the listener; each is refused, kept as a control link, or
// made an agent.
void TestServer::Accept(const Listener& listener, bool secondTeam, bool control)
{
    for (int descriptor = listener.Accept(); descriptor >= 0; descriptor = listener.Accept())
    {
        // Agents and control links share the limit: with 60 agents and 4 control links, the next
        // peer is refused and closed.
        if (mAgents.size() + mControls.size() >= kMaxPeers)
        {
            close(descriptor);
            std::cout << "connection refused: " << kMaxPeers << " peers are connected" << std::endl;
            continue;
        }
        if (control)
        {
            // heard starts at accept time, so a new control link gets the full kControlSilence
            // before it is dropped as silent.
            mControls[descriptor] = Control{std::make_unique<Connection>(descriptor), mClock.Now()};
            continue;
        }
        // mLastId only grows, so an id once given is never handed out again during the run.
        Agent& agent = mAgents[++mLastId];
        agent.link = std::make_unique<Connection>(descriptor);
        agent.connected = mClock.Now();
        agent.secondTeam = secondTeam;
        std::cout << "agent " << mLastId << " connected" << (secondTeam ? " for " + mOptions.opponentTeam : "")
                  << std::endl;
    }
}

void TestServer::ReadAgent(int id, Agent& agent)
{
    std::vector<std::string> messages;
    // The skip counter is compared before and after Receive, so only skips during this read are
    // reported.
    const int skippedBefore = agent.link->GetSkippedMessages();
    const bool open = agent.link->Receive(messages);
    if (agent.link->GetSkippedMessages() != skippedBefore)
    {
        std::cout << "agent " << id << " sent a message longer than " << Connection::kMaxPayload
                  << " bytes: skipped" << std::endl;
    }
    // The messages are handled before a closed link is queued for dropping, so an agent's last
    // words still count.
    for (const std::string& message : messages)
    {
        HandleAgentMessage(id, agent, message);
    }
    if (!open)
    {
        mDropped.push_back(id);
    }
}

void TestServer::HandleAgentMessage(int id, Agent& agent, const std::string& text)
{
    // Any message, even a malformed one, counts as the answer and clears late.
    agent.answered = true;
    agent.late = false;
    const auto commands = mField.Parse(text);
    if (commands->IsEmpty() && !IsBlank(text) && !agent.reportedMalformed)
    {
        // once per agent: a broken agent would otherwise fill the console
        agent.reportedMalformed = true;
        std::cout << "agent " << id << " sent a malformed message (reported once)" << std::endl;
    }
    // Before its robot exists, an agent's messages matter only for their first scene command. A
    // refused scene leaves it without a robot, free to try again until kSceneWait runs out.
    if (!agent.hasRobot)
    {
        // the rest of the message that builds the robot finds no effectors yet
        for (const oxygen::Predicate& command : *commands)
        {
            if (command.GetName() != "scene")
            {
                continue;
            }
            const auto scene = RobotSceneOf(command);
            agent.hasRobot = scene && mField.AddRobot(id, *scene);
            if (!agent.hasRobot)
            {
                std::cout << "agent " << id << ": scene refused (served: " << kRobotScene << ")" << std::endl;
            }
            return;
        }
        return;
    }
    // A scene sent after the robot was built is ignored.
    for (const oxygen::Predicate& command : *commands)
    {
        if (command.GetName() == "scene")
        {
            continue;
        }
        // A second-team agent's view is adjusted from its own init before the init is rewritten to
        // the server's team name.
        const bool secondTeamInit = agent.secondTeam && command.GetName() == "init";
        if (secondTeamInit && !agent.entered)
        {
            ShowOwnTeamAsNamed(id, command);
        }
        agent.received.AddPredicate() = secondTeamInit ? TakeForSecondTeam(command) : command;
    }
}

std::optional<std::string> TestServer::RobotSceneOf(const oxygen::Predicate& scene)
{
    // a file name from the network is never used as a path: only the served robot is built
    oxygen::Predicate::Iterator iter(scene.GetParameters());
    std::string file;
    if (!oxygen::Predicate::AdvanceValue(iter, file))
    {
        return std::nullopt;
    }
    int type = 0;
    // iter now stands after the file name; AtEnd means no type was given. A hetero request with
    // type 2 is refused.
    const bool hetero = file == kHeteroScene && (iter.AtEnd() || (oxygen::Predicate::GetValue(iter, type) && type == 0));
    return file == kRobotScene || hetero ? std::optional<std::string>(kRobotScene) : std::nullopt;
}

// The rewritten init keeps only unum and the server's team name; any other parameters of the
// original are dropped, and a missing unum becomes 0.
oxygen::Predicate TestServer::TakeForSecondTeam(const oxygen::Predicate& init) const
{
    int unum = 0;
    oxygen::Predicate::Iterator iter;
    if (init.FindParameter(iter, "unum"))
    {
        oxygen::Predicate::GetValue(iter, unum);
    }
    oxygen::Predicate renamed(init.GetName());
    oxygen::AddNamed(renamed.GetParameters(), "unum", unum);
    oxygen::AddNamed(renamed.GetParameters(), "teamname", mOptions.opponentTeam);
    return renamed;
}

void TestServer::ShowOwnTeamAsNamed(int id, const oxygen::Predicate& init)
{
    const auto own = TeamNameOf(init);
    // its camera shows it no name that the server would refuse from the first port
    if (!own || !IsTeamName(*own))
    {
        return;
    }
    const std::string& server = mOptions.opponentTeam;
    // The map swaps the two names in the agent's view. Say its own name is "Bots" and the server's
    // is "Opponent": it then sees Opponent as Bots and Bots as Opponent. When the names are the
    // same, nothing needs swapping.
    mField.SetTeamNameView(id, *own == server ? std::map<std::string, std::string>()
                                              : std::map<std::string, std::string>{{server, *own}, {*own, server}});
}

bool TestServer::ReadControl(Control& control)
{
    std::vector<std::string> messages;
    const int skippedBefore = control.link->GetSkippedMessages();
    const bool open = control.link->Receive(messages);
    // heard is refreshed only when at least one message arrived.
    control.heard = messages.empty() ? control.heard : mClock.Now();
    for (const std::string& message : messages)
    {
        // The commands of messages before a malformed one have already been carried out when the
        // link is dropped.
        if (!HandleControlMessage(message))
        {
            std::cout << "a control connection sent a malformed message: dropped" << std::endl;
            return false;
        }
    }
    // Checked after the other messages were handled, so those still take effect before the link is
    // dropped.
    if (control.link->GetSkippedMessages() != skippedBefore)
    {
        std::cout << "a control connection sent a message longer than " << Connection::kMaxPayload
                  << " bytes: dropped" << std::endl;
        return false;
    }
    return open;
}

// A message that parses to nothing is fine only if it is blank. One with at least one command is
// accepted even when its commands are unknown or refused, since a refusal is only printed.
bool TestServer::HandleControlMessage(const std::string& text)
{
    const auto commands = mField.Parse(text);
    if (commands->IsEmpty())
    {
        return IsBlank(text);
    }
    for (const oxygen::Predicate& command : *commands)
    {
        HandleControlCommand(command);
    }
    return true;
}

void TestServer::HandleControlCommand(const oxygen::Predicate& command)
{
    // Pairs each command's handler with its written form, which is printed when the handler
    // refuses the command.
    struct Form
    {
        bool (TestServer::*carryOut)(const oxygen::Predicate&);
        /** As a refusal names it. */
        const char* written;
    };
    static const std::map<std::string, Form> kForms = {
        {"playMode", {&TestServer::SetPlayMode, "(playMode NAME), NAME a play mode's name"}},
        {"kickOff", {&TestServer::KickOff, "(kickOff Left|Right)"}},
        {"ball", {&TestServer::MoveBall, "(ball (pos X Y Z)(vel X Y Z)), each part three finite numbers or left out"}},
        {"agent",
         {&TestServer::MoveAgent, "(agent (unum N)(team Left|Right)(pos X Y Z)), N a whole number, X Y Z finite"}},
        {"killsim", {&TestServer::Kill, "(killsim)"}},
    };
    const auto found = kForms.find(command.GetName());
    // Unknown command names are passed over in silence; only known ones that fail print the
    // expected form.
    if (found != kForms.end() && !(this->*found->second.carryOut)(command))
    {
        std::cout << "a control command refused (expected " << found->second.written << ")" << std::endl;
    }
}

bool TestServer::SetPlayMode(const oxygen::Predicate& command)
{
    const auto mode = FindPlayMode(FirstWord(command));
    if (mode)
    {
        mReferee.SetPlayMode(*mode);
    }
    return mode.has_value();
}

bool TestServer::KickOff(const oxygen::Predicate& command)
{
    const oxygen::ETeamIndex side = SideOfWord(FirstWord(command));
    if (side != oxygen::TI_NONE)
    {
        mReferee.KickOff(side);
    }
    return side != oxygen::TI_NONE;
}

bool TestServer::MoveBall(const oxygen::Predicate& command)
{
    // all or nothing, as (agent ...)
    salt::Vector3f pos = mField.GetBallPos();
    salt::Vector3f vel;
    // A malformed part returns before PlaceBall, so the ball does not move at all.
    if (!ReadOptionalVector(command, "pos", pos) || !ReadOptionalVector(command, "vel", vel))
    {
        return false;
    }
    mField.PlaceBall(pos, vel);
    return true;
}

bool TestServer::MoveAgent(const oxygen::Predicate& command)
{
    const auto unumWord = ReadWord(command, "unum");
    const auto team = ReadWord(command, "team");
    double unum = 0;
    salt::Vector3f pos;
    // The number must be whole and within 0 to INT_MAX: "3.0" passes and "3.5" fails, so the cast
    // below always fits an int.
    if (!unumWord || !ReadNumber(*unumWord, 0, INT_MAX, unum) || unum != std::floor(unum) || !team ||
        SideOfWord(*team) == oxygen::TI_NONE || !ReadVector(command, "pos", pos))
    {
        return false;
    }
    // Every matching robot is moved. A command that matches no robot is still accepted, and
    // nothing is printed.
    for (const auto& [id, agent] : mAgents)
    {
        const auto robot = agent.hasRobot ? mField.GetRobot(id) : std::nullopt;
        if (robot && robot->info && robot->info->unum == static_cast<int>(unum) &&
            robot->info->side == SideOfWord(*team))
        {
            mField.MoveRobot(id, pos);
        }
    }
    return true;
}

bool TestServer::Kill(const oxygen::Predicate&)
{
    // Only raises the flag; RunCycles and Serve act on it at their next checks.
    mKilled = true;
    return true;
}

void TestServer::Drop(int id)
{
    auto found = mAgents.find(id);
    if (found == mAgents.end())
    {
        return;
    }
    // The robot leaves the field before the agent entry, and with it the agent's link, is erased.
    if (found->second.hasRobot)
    {
        mField.RemoveRobot(id);
    }
    mAgents.erase(found);
    std::cout << "agent " << id << " left" << std::endl;
}

bool TestServer::DurationPassed() const
{
    // A duration of 0 runs until stopped. Game time stands still before the kick-off, so the
    // waiting before it does not count.
    return mOptions.duration > 0.0f && mField.GetGameState().GetTime() >= mOptions.duration;
}

void TestServer::Finish()
{
    // The links close before the summary is printed and logged.
    mAgents.clear();
    mControls.clear();
    std::cout << "stopped at simulation time " << std::fixed << std::setprecision(2) << mField.GetTime() << " s\n";
    mSummary.Print(std::cout);
    std::cout.flush();
    mLog.WriteSummary(mSummary);
}

} // namespace testserver
