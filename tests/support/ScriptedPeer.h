#ifndef TESTS_SUPPORT_SCRIPTEDPEER_H
#define TESTS_SUPPORT_SCRIPTEDPEER_H

#include <string>
#include <vector>

/** The simulation server's end of one accepted agent connection: sends
 *  perception messages and reads the agent's messages, each framed by its
 *  4-byte length in network byte order. */
class ScriptedPeer
{
public:
    /** Takes ownership of the connected descriptor. */
    explicit ScriptedPeer(int descriptor);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool Send(const std::string& payload);
    /** The next message, waiting at most timeoutMs for each piece; false on time-out, end of stream or error. */
    bool Receive(std::string& out, int timeoutMs);
    /** Ends the stream, as a server does after the game. */
    void Close();
    /** Ends the stream abortively, as a server that crashed: the agent's next
     *  receive fails, and so do its sends from then on. */
    void Reset();

private:
    bool ReadFully(char* dest, std::size_t count, int timeoutMs);

    int mDescriptor;
};

/** Perception messages for a run of the given number of cycles: the recorded
 *  ones in order, repeated as needed, with their time rewritten so that it
 *  advances by 0.02 s a cycle from the first message's time. */
std::vector<std::string> PerceptionsForCycles(const std::vector<std::string>& recorded, int cycles);

#endif
