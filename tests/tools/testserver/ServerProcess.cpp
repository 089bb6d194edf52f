/*
 * Starts the test server program as a child process with all three ports set to 0. Its standard
 * output goes through a pipe, and the constructor reads it until a banner line reports the ports
 * actually bound. mPid is above zero while the child runs and -1 after a failed fork or once
 * reaped; mStatus then holds the exit code, or -1 for a signal. Wait polls both the output and the
 * child's state. Stop sends SIGTERM and falls back to SIGKILL, and the destructor calls it, so the
 * child does not outlive the object.
 */
#include "ServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
/** Wall-clock bound of the program's start and of its stop: only a hang takes this
 *  long, however busy the machine (twelve sanitizer builds starting at once took
 *  more than 20 s beside a CPU hog). */
constexpr int kHangMs = 300000;
} // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& options)
{
    // If pipe() fails, no child is started and the ports keep their initial values.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
    {
        return;
    }
    // Port 0 makes the server choose free ports, which it then reports in the banner.
    std::vector<std::string> args = {ZARVON_TESTSERVER, "--port", "0", "--opponent-port", "0", "--control-port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    mPid = fork();
    if (mPid == 0)
    {
        // Only standard output is redirected; standard error stays the parent's.
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (auto& arg : args)
        {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the parent's atexit handlers and stdio flushing in the failed child; 127
        // marks a failed exec.
        _exit(127);
    }
    close(pipeEnds[1]);
    mOutput = pipeEnds[0];
    // Non-blocking reads let ReadOutput's loop stop when the pipe is empty instead of blocking.
    fcntl(mOutput, F_SETFL, fcntl(mOutput, F_GETFL) | O_NONBLOCK);
    const std::regex banner("127\\.0\\.0\\.1:(\\d+), team \\S+ on port (\\d+), control on port (\\d+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    std::smatch match;
    while (std::chrono::steady_clock::now() < deadline && mPid > 0)
    {
        ReadOutput(100);
        // The search covers all output so far, so a banner split across reads still matches.
        if (std::regex_search(mText, match, banner))
        {
            mAgentPort = static_cast<std::uint16_t>(std::stoi(match[1]));
            mOpponentPort = static_cast<std::uint16_t>(std::stoi(match[2]));
            mControlPort = static_cast<std::uint16_t>(std::stoi(match[3]));
            return;
        }
        // If the child exits before printing the banner, waiting stops and the ports stay unset.
        if (Reap(WNOHANG) != 0)
        {
            return;
        }
    }
}

ServerProcess::~ServerProcess()
{
    Stop();
    if (mOutput >= 0)
    {
        close(mOutput);
    }
}

void ServerProcess::ReadOutput(int timeoutMs)
{
    if (mOutput < 0)
    {
        return;
    }
    pollfd fd{mOutput, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0)
    {
        return;
    }
    char chunk[4096];
    // Reads until the pipe is empty or closed.
    for (ssize_t got = read(mOutput, chunk, sizeof(chunk)); got > 0; got = read(mOutput, chunk, sizeof(chunk)))
    {
        mText.append(chunk, static_cast<std::size_t>(got));
    }
}

const std::string& ServerProcess::GetOutput()
{
    ReadOutput(0);
    return mText;
}

int ServerProcess::Reap(int options)
{
    if (mPid <= 0)
    {
        // A pid of 0 reports "not done" (0); a negative pid reports "already reaped" (1).
        return mPid == 0 ? 0 : 1;
    }
    int status = 0;
    const pid_t done = waitpid(mPid, &status, options);
    if (done == 0)
    {
        return 0;
    }
    // A normal exit stores its code; death by a signal or a waitpid error stores -1.
    mStatus = done == mPid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    mPid = -1;
    return 1;
}

int ServerProcess::Wait(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (mPid > 0 && std::chrono::steady_clock::now() < deadline)
    {
        ReadOutput(20);
        Reap(WNOHANG);
    }
    ReadOutput(0);
    // -1 means the child is still running after timeoutMs.
    return mPid > 0 ? -1 : mStatus;
}

int ServerProcess::Stop()
{
    if (mPid > 0)
    {
        kill(mPid, SIGTERM);
        // SIGTERM first. Only if the child is still alive after kHangMs is it killed and reaped
        // with a blocking wait.
        if (Wait(kHangMs) == -1 && mPid > 0)
        {
            kill(mPid, SIGKILL);
            Reap(0);
        }
    }
    ReadOutput(0);
    // Later calls return the same stored status without signalling again.
    return mStatus;
}
