#ifndef TESTS_SUPPORT_AGENTPROCESS_H
#define TESTS_SUPPORT_AGENTPROCESS_H

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

/** The zarvon3d program run as a child process, its standard output and error
 *  kept in files. */
class AgentProcess
{
public:
    /** How the process ended. */
    struct Outcome
    {
        bool exited = false;  ///< ended by exit, not by a signal or the time-out
        int status = -1;      ///< the exit status when it exited
        rusage usage{};       ///< its resources, peak resident size among them
    };

    /** Starts executable with the extra environment variables and the arguments,
     *  in folder, or in the executable's folder when folder is empty. */
    AgentProcess(const std::filesystem::path& executable, const std::map<std::string, std::string>& environment,
                 const std::vector<std::string>& arguments = {}, const std::filesystem::path& folder = {});
    /** Kills a process still running. */
    ~AgentProcess();
    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    bool Started() const { return mPid > 0; }
    /** Sends signal to the process while it runs. */
    void Signal(int signal) const;
    /** Waits at most timeoutMs for the end; a process still running then is killed. */
    Outcome Wait(int timeoutMs);

    std::string Output() const;
    std::string Errors() const;

private:
    pid_t mPid = -1;
    std::filesystem::path mOut;
    std::filesystem::path mErr;
};

#endif
