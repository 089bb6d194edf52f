/*
 * Frames outgoing messages with a 4-byte big-endian length prefix and cuts incoming bytes back
 * into messages, discarding oversized ones as they stream in.
 */
#include "FrameReader.h"

#include <algorithm>

namespace testserver
{

std::string Frame(const std::string& payload)
{
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string framed;
    framed.reserve(kPrefixSize + payload.size());
    // Most significant byte first: a 300-byte payload gets the prefix 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        framed.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    return framed + payload;
}

void FrameReader::Append(const char* data, std::size_t size)
{
    // Bytes still owed to an oversized message are dropped before anything is buffered.
    const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(mSkipRemaining, size));
    mSkipRemaining -= skipped;
    mBuffer.append(data + skipped, size - skipped);
}

bool FrameReader::Next(std::string& payload)
{
    while (mSkipRemaining == 0 && mBuffer.size() - mReadPos >= kPrefixSize)
    {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < kPrefixSize; ++i)
        {
            length = (length << 8) | static_cast<unsigned char>(mBuffer[mReadPos + i]);
        }
        const std::size_t available = mBuffer.size() - mReadPos - kPrefixSize;
        // An oversized message is counted and its buffered part dropped; later Appends skip the
        // rest, and until then the loop stops here.
        if (length > mMaxPayload)
        {
            ++mSkipped;
            const std::size_t dropped = std::min<std::size_t>(length, available);
            mSkipRemaining = length - dropped;
            mReadPos += kPrefixSize + dropped;
            continue;
        }
        if (available < length)
        {
            break;
        }
        payload.assign(mBuffer, mReadPos + kPrefixSize, length);
        mReadPos += kPrefixSize + length;
        return true;
    }
    // keep only the unread tail, so that the buffer never grows past one message
    mBuffer.erase(0, mReadPos);
    mReadPos = 0;
    return false;
}

} // namespace testserver
