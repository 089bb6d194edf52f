#ifndef TESTS_TOOLS_TESTSERVER_SERVERPROCESS_H
#define TESTS_TOOLS_TESTSERVER_SERVERPROCESS_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

/** The test server program run as a child process on ports the system picks;
 *  its standard output is kept. */
class ServerProcess
{
public:
    /** Starts the program with extra options and waits for its banner; IsRunning tells whether it came up. */
    explicit ServerProcess(const std::vector<std::string>& options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool IsRunning() const { return mPid > 0 && mAgentPort != 0; }
    std::uint16_t GetAgentPort() const { return mAgentPort; }
    std::uint16_t GetOpponentPort() const { return mOpponentPort; }
    std::uint16_t GetControlPort() const { return mControlPort; }

    /** Asks the program to stop (SIGTERM) and waits; its exit status, -1 when it did not exit normally. */
    int Stop();
    /** Waits up to timeoutMs for the program to end on its own; its exit status, or -1. */
    int Wait(int timeoutMs);
    /** Everything it wrote to standard output so far. */
    const std::string& GetOutput();

private:
    void ReadOutput(int timeoutMs);
    int Reap(int options);

    pid_t mPid = -1;
    int mOutput = -1;
    std::string mText;
    std::uint16_t mAgentPort = 0;
    std::uint16_t mOpponentPort = 0;
    std::uint16_t mControlPort = 0;
    int mStatus = -1;
};

#endif
