/*
 * Checks the length-prefixed framing used between the test server and its agents. Frame puts a
 * four-byte big-endian length before the text. A FrameReader takes bytes in chunks of any size
 * through Append and hands out each whole message through Next. It keeps partial bytes until more
 * arrive, and it drops any message longer than its constructor limit while counting the skip.
 */
#include "FrameReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testserver::Frame;
using testserver::FrameReader;

// Calls Next until it returns false, which happens once no whole message is buffered; any partial
// bytes stay in the reader for later Appends.
std::vector<std::string> Drain(FrameReader& reader)
{
    std::vector<std::string> messages;
    std::string message;
    while (reader.Next(message))
    {
        messages.push_back(message);
    }
    return messages;
}

TEST(FrameReaderTest, FramesArePrefixedWithTheirBigEndianLength)
{
    // The explicit lengths 9 and 4 are needed because the strings hold nul bytes. A length of 258
    // is 0x0102, so its prefix is 00 00 01 02.
    EXPECT_EQ(Frame("(syn)"), std::string("\0\0\0\x05(syn)", 9));
    EXPECT_EQ(Frame(std::string(258, 'x')).substr(0, 4), std::string("\0\0\x01\x02", 4));
}

TEST(FrameReaderTest, MessagesSplitAndJoinedAnyWayComeOutWhole)
{
    // The stream is 13 + 4 + 18 = 35 bytes, and the empty middle message must come out as ""
    // rather than vanish.
    const std::string stream = Frame("(scene a)") + Frame("") + Frame("(he1 1.0)(syn)");
    // A chunk of 1 splits even the four-byte prefix across Appends; 64 is larger than the 35-byte
    // stream, so everything arrives in one Append.
    for (std::size_t chunk : {1u, 3u, 5u, 64u})
    {
        FrameReader reader(100);
        std::vector<std::string> messages;
        for (std::size_t at = 0; at < stream.size(); at += chunk)
        {
            const std::string part = stream.substr(at, chunk);
            reader.Append(part.data(), part.size());
            for (const std::string& message : Drain(reader))
            {
                messages.push_back(message);
            }
        }
        EXPECT_EQ(messages, (std::vector<std::string>{"(scene a)", "", "(he1 1.0)(syn)"})) << "chunk " << chunk;
    }
}

TEST(FrameReaderTest, AnOversizedMessageIsSkippedAndTheNextOneRead)
{
    FrameReader reader(10);
    const std::string big = Frame(std::string(1000, '('));
    // Only 500 of the 1004 bytes arrive, so skipping the oversized message must carry over into
    // the next Append.
    reader.Append(big.data(), 500);
    EXPECT_TRUE(Drain(reader).empty());
    const std::string rest = big.substr(500) + Frame("(syn)");
    reader.Append(rest.data(), rest.size());
    EXPECT_EQ(Drain(reader), std::vector<std::string>{"(syn)"});
    EXPECT_EQ(reader.GetSkipped(), 1);
}

} // namespace
