#ifndef ZEITGEIST_LOGSERVER_H
#define ZEITGEIST_LOGSERVER_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

namespace zeitgeist
{

/** Forwards what is written to every attached stream whose mask holds the current priority. */
class LogStreamBuf : public std::streambuf
{
public:
    void AddStream(std::ostream* stream, unsigned mask);
    bool RemoveStream(const std::ostream* stream);
    void RemoveAllStreams() { mStreams.clear(); }
    bool SetPriorityMask(const std::ostream* stream, unsigned mask);
    unsigned GetPriorityMask(const std::ostream* stream) const;

    void SetPriority(unsigned priority) { mPriority = priority; }
    /** Whether any stream takes text of that priority. */
    bool Accepts(unsigned priority) const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    struct Entry
    {
        std::ostream* stream;
        unsigned mask;
    };
    std::vector<Entry> mStreams;
    unsigned mPriority = 0;
};

/** The log: a stream that is written to after choosing a priority. */
class LogServer : public Leaf, public std::ostream
{
public:
    enum EPriorityLevel : unsigned
    {
        eNone = 0,
        eDebug = 1,
        eNormal = 2,
        eWarning = 4,
        eError = 8,
        eAll = 0xffffffffu
    };

    LogServer();

    /** Attaches a stream the log does not own; it must outlive its attachment. */
    void AddStream(std::ostream* stream, unsigned mask = eAll) { mBuf.AddStream(stream, mask); }
    bool RemoveStream(const std::ostream* stream) { return mBuf.RemoveStream(stream); }
    void RemoveAllStreams() { mBuf.RemoveAllStreams(); }
    bool SetPriorityMask(const std::ostream* stream, unsigned mask) { return mBuf.SetPriorityMask(stream, mask); }
    unsigned GetPriorityMask(const std::ostream* stream) const { return mBuf.GetPriorityMask(stream); }

    /** Selects the priority of what follows. Text nobody takes is not even formatted. */
    LogServer& Priority(unsigned priority);
    LogServer& Debug() { return Priority(eDebug); }
    LogServer& Normal() { return Priority(eNormal); }
    LogServer& Warning() { return Priority(eWarning); }
    LogServer& Error() { return Priority(eError); }

    /** A log without streams, for objects outside a core. */
    static LogServer& Silent();
    /** *log, or the silent log when log is empty. */
    static LogServer& Of(const std::shared_ptr<LogServer>& log) { return log ? *log : Silent(); }

private:
    LogStreamBuf mBuf;
};

/** Script functions: addStream(":cout" or ":cerr", priorities such as "eWarning|eError"). */
class Class_LogServer : public Class
{
public:
    Class_LogServer() : Class("LogServer") {}
    void DefineClass() override;

protected:
    std::shared_ptr<Object> CreateInstance() const override { return std::make_shared<LogServer>(); }
};

} // namespace zeitgeist

#endif
