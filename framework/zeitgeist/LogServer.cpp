/*
 * Routes log text through a stream buffer to attached streams by priority. Priority stores the
 * current priority in the buffer, and writes and flushes reach only streams whose mask shares a
 * bit with it. When no stream takes that priority, Priority also sets the stream bad, so the
 * following << calls skip formatting. The script function addStream attaches standard output or
 * standard error with a mask parsed from names.
 */
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace zeitgeist
{

void LogStreamBuf::AddStream(std::ostream* stream, unsigned mask)
{
    if (stream != nullptr)
    {
        mStreams.push_back({stream, mask});
    }
}

bool LogStreamBuf::RemoveStream(const std::ostream* stream)
{
    const auto old = mStreams.size();
    mStreams.erase(std::remove_if(mStreams.begin(), mStreams.end(),
                                  [stream](const Entry& e) { return e.stream == stream; }),
                   mStreams.end());
    return mStreams.size() != old;
}

bool LogStreamBuf::SetPriorityMask(const std::ostream* stream, unsigned mask)
{
    bool found = false;
    for (auto& entry : mStreams)
    {
        if (entry.stream == stream)
        {
            entry.mask = mask;
            found = true;
        }
    }
    return found;
}

unsigned LogStreamBuf::GetPriorityMask(const std::ostream* stream) const
{
    for (const auto& entry : mStreams)
    {
        if (entry.stream == stream)
        {
            return entry.mask;
        }
    }
    return 0;
}

bool LogStreamBuf::Accepts(unsigned priority) const
{
    // Priority 0 (eNone) shares no bit with any mask, so it silences even streams masked eAll.
    return std::any_of(mStreams.begin(), mStreams.end(),
                       [priority](const Entry& e) { return (e.mask & priority) != 0; });
}

LogStreamBuf::int_type LogStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
    {
        return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize LogStreamBuf::xsputn(const char* s, std::streamsize n)
{
    for (const auto& entry : mStreams)
    {
        if ((entry.mask & mPriority) != 0)
        {
            entry.stream->write(s, n);
        }
    }
    return n;
}

int LogStreamBuf::sync()
{
    for (const auto& entry : mStreams)
    {
        if ((entry.mask & mPriority) != 0)
        {
            entry.stream->flush();
        }
    }
    return 0;
}

LogServer::LogServer() : std::ostream(&mBuf)
{
}

LogServer& LogServer::Priority(unsigned priority)
{
    mBuf.SetPriority(priority);
    // clear sets the state to exactly this value, so each call also undoes an earlier badbit. With
    // one stream masked eWarning|eError, Error() gives goodbit and Debug() gives badbit.
    clear(mBuf.Accepts(priority) ? goodbit : badbit);
    return *this;
}

namespace
{
unsigned ParsePriorities(const std::string& text)
{
    static const std::pair<const char*, unsigned> kNames[] = {
        {"eNone", LogServer::eNone},       {"eDebug", LogServer::eDebug}, {"eNormal", LogServer::eNormal},
        {"eWarning", LogServer::eWarning}, {"eError", LogServer::eError}, {"eAll", LogServer::eAll}};
    unsigned mask = 0;
    std::istringstream words(text);
    std::string word;
    // Words are split at '|' without trimming: "eWarning | eError" matches nothing, and unknown
    // words add no bits.
    while (std::getline(words, word, '|'))
    {
        for (const auto& name : kNames)
        {
            if (word == name.first)
            {
                mask |= name.second;
            }
        }
    }
    return mask;
}

ScriptValue addStream(Object* obj, const ParameterList& in)
{
    std::string name;
    std::string priorities;
    if (!in.ReadExactly(name, priorities))
    {
        return false;
    }
    // Only these two names are known; any other name gives false and attaches nothing.
    std::ostream* stream = name == ":cout" ? &std::cout : name == ":cerr" ? &std::cerr : nullptr;
    if (stream == nullptr)
    {
        return false;
    }
    static_cast<LogServer*>(obj)->AddStream(stream, ParsePriorities(priorities));
    return true;
}
} // namespace

void Class_LogServer::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("addStream", &addStream);
}

LogServer& LogServer::Silent()
{
    static LogServer silent;
    // Resets to eNone on each call, so the shared instance stays in the bad state and formats
    // nothing.
    silent.Priority(eNone);
    return silent;
}

} // namespace zeitgeist
