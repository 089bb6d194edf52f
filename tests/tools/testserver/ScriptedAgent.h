#ifndef TESTS_TOOLS_TESTSERVER_SCRIPTEDAGENT_H
#define TESTS_TOOLS_TESTSERVER_SCRIPTEDAGENT_H

#include <cstdint>
#include <string>

/** A scripted peer of the test server: length-prefixed messages over TCP,
 *  every wait bounded. */
class ScriptedAgent
{
public:
    static constexpr int kTimeoutMs = 10000;

    explicit ScriptedAgent(std::uint16_t port);
    ~ScriptedAgent();
    ScriptedAgent(const ScriptedAgent&) = delete;
    ScriptedAgent& operator=(const ScriptedAgent&) = delete;

    bool IsConnected() const { return mDescriptor >= 0; }
    int GetDescriptor() const { return mDescriptor; }
    /** Sends text as one framed message. */
    bool Send(const std::string& text);
    /** Sends bytes as they are, framing and all. */
    bool SendRaw(const std::string& bytes);
    /** The next message; empty when none came in time or the server closed the connection. */
    std::string Receive(int timeoutMs = kTimeoutMs);
    /** True when the server closes the connection within the time. */
    bool WaitForClose(int timeoutMs = kTimeoutMs);
    /** True once the server's end holds everything sent so far (TCP acknowledged it),
     *  so that the server's next read takes it. */
    bool WaitUntilDelivered(int timeoutMs = kTimeoutMs);
    /** Sends no more (the server reads the end of the stream), but still receives. */
    void FinishSending();
    void Close();

    /** Connects and sends the robot scene. */
    static std::string Scene() { return "(scene rsg/agent/nao/nao.rsg)"; }
    static std::string Init(int unum, const std::string& team)
    {
        return "(init (unum " + std::to_string(unum) + ")(teamname " + team + "))";
    }

private:
    bool ReadExactly(char* buffer, std::size_t size, int timeoutMs);

    int mDescriptor = -1;
};

#endif
