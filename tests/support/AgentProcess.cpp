/*
 * Runs a program as a forked child whose standard output and error go to two temporary files,
 * which tests read at any time. The constructor builds argv and the merged environment before
 * forking, so the child only opens files, redirects, changes folder and execs. Wait polls until
 * the child ends or the time-out passes, and reaps it. The destructor kills and reaps a child that
 * Wait never reaped, then deletes both files.
 */
#include "support/AgentProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pid and a counter keep names apart within and across test processes, e.g. pid 4242 gives
// zarvon_agent_4242_1.out, then zarvon_agent_4242_2.err.
std::filesystem::path TempFile(const std::string& tag)
{
    static int count = 0;
    return std::filesystem::temp_directory_path() /
           ("zarvon_agent_" + std::to_string(getpid()) + "_" + std::to_string(++count) + tag);
}
} // namespace

AgentProcess::AgentProcess(const std::filesystem::path& executable,
                           const std::map<std::string, std::string>& environment,
                           const std::vector<std::string>& arguments, const std::filesystem::path& folder)
    : mOut(TempFile(".out")), mErr(TempFile(".err"))
{
    // everything the child needs is made before the fork
    std::vector<std::string> words = {executable.filename().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::filesystem::path workingFolder = folder.empty() ? executable.parent_path() : folder;
    // argv and envp point into words and settings, so those vectors must stay alive until execve,
    // which they do in the child.
    std::vector<char*> argv;
    for (auto& word : words)
    {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    for (const auto& [name, value] : environment)
    {
        settings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    // An inherited variable is dropped when the caller sets the same name, so e.g. a PATH in
    // environment replaces the inherited PATH instead of appearing twice.
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (environment.count(name) == 0)
        {
            envp.push_back(*entry);
        }
    }
    for (auto& setting : settings)
    {
        envp.push_back(setting.data());
    }
    envp.push_back(nullptr);
    // When fork fails, mPid is -1, so Started is false and Wait, Signal and the destructor leave
    // it alone.
    mPid = fork();
    if (mPid != 0)
    {
        return;
    }
    // the child: only async-signal-safe work from here, then exec
    const int out = open(mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0)
    {
        // Exit status 127 is what Wait reports when the child could not set up its files or
        // folder, or could not exec.
        _exit(127);
    }
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (chdir(workingFolder.c_str()) != 0)
    {
        _exit(127);
    }
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
}

AgentProcess::~AgentProcess()
{
    if (mPid > 0)
    {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(mOut, ignored);
    std::filesystem::remove(mErr, ignored);
}

void AgentProcess::Signal(int signal) const
{
    if (mPid > 0)
    {
        kill(mPid, signal);
    }
}

AgentProcess::Outcome AgentProcess::Wait(int timeoutMs)
{
    Outcome outcome;
    if (mPid <= 0)
    {
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, wait4 returns 0 while the child runs, so this checks every 10 ms until it ends
    // or the deadline passes.
    while ((ended = wait4(mPid, &status, WNOHANG, &outcome.usage)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0)
    {
        // On a time-out, exited stays false, and the blocking wait4 reaps the killed child so that
        // usage is still filled.
        kill(mPid, SIGKILL);
        wait4(mPid, &status, 0, &outcome.usage);
        // Setting mPid to -1 stops Signal and the destructor from acting on a pid that has already
        // been reaped.
        mPid = -1;
        return outcome;
    }
    mPid = -1;
    outcome.exited = WIFEXITED(status);
    // A child ended by a signal reports -1.
    outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string AgentProcess::Output() const
{
    return ReadFile(mOut);
}

std::string AgentProcess::Errors() const
{
    return ReadFile(mErr);
}
