#ifndef TESTSERVER_FRAMEREADER_H
#define TESTSERVER_FRAMEREADER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace testserver
{

/** The length prefix in front of every message, both ways: 4 bytes, big-endian. */
constexpr std::size_t kPrefixSize = 4;

/** payload with its length prefix. */
std::string Frame(const std::string& payload);

/** Cuts a byte stream into messages. A message longer than the limit is
 *  skipped as it arrives (its bytes are never kept), so that one oversized
 *  frame costs the peer that message and nothing else. */
class FrameReader
{
public:
    explicit FrameReader(std::size_t maxPayload) : mMaxPayload(maxPayload) {}

    void Append(const char* data, std::size_t size);
    /** The next whole message; false when none is complete yet. */
    bool Next(std::string& payload);
    /** How many oversized messages were skipped so far. */
    int GetSkipped() const { return mSkipped; }

private:
    std::size_t mMaxPayload;
    std::string mBuffer;
    std::size_t mReadPos = 0;
    /** Bytes of an oversized message still to throw away. */
    std::uint64_t mSkipRemaining = 0;
    int mSkipped = 0;
};

} // namespace testserver

#endif
