/*
 * Tests LogServer's priority bits, per-stream masks, changing and removing streams, and the
 * addStream script function. Each test builds its own LogServer and ostringstreams.
 * WriteAtEveryPriority writes one word at each of the four priorities, in order, so a stream's
 * text shows exactly which priorities its mask admits.
 */
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ParameterList.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

using zeitgeist::LogServer;

namespace
{

void WriteAtEveryPriority(LogServer& log)
{
    log.Debug() << "debug ";
    log.Normal() << "normal ";
    // The extra operands check that chained output stays in the warning's priority and does not
    // leak into other streams.
    log.Warning() << "warning " << 4 << ' ';
    log.Error() << "error ";
}

TEST(LogServerTest, PrioritiesHaveTheirValues)
{
    // Each priority is a distinct bit, so masks combine with |, as in eWarning | eError.
    EXPECT_EQ(LogServer::eDebug, 1u);
    EXPECT_EQ(LogServer::eNormal, 2u);
    EXPECT_EQ(LogServer::eWarning, 4u);
    EXPECT_EQ(LogServer::eError, 8u);
}

TEST(LogServerTest, EachStreamGetsThePrioritiesOfItsMask)
{
    LogServer log;
    std::ostringstream problems;
    std::ostringstream everything;
    std::ostringstream normal;
    log.AddStream(&problems, LogServer::eWarning | LogServer::eError);
    // A stream added without a mask receives every priority.
    log.AddStream(&everything);
    log.AddStream(&normal, LogServer::eNormal);

    WriteAtEveryPriority(log);
    EXPECT_EQ(problems.str(), "warning 4 error ");
    EXPECT_EQ(everything.str(), "debug normal warning 4 error ");
    EXPECT_EQ(normal.str(), "normal ");
}

TEST(LogServerTest, MasksChangeAndStreamsLeave)
{
    LogServer log;
    std::ostringstream stream;
    log.AddStream(&stream, LogServer::eError);
    EXPECT_TRUE(log.SetPriorityMask(&stream, LogServer::eDebug));
    EXPECT_EQ(log.GetPriorityMask(&stream), LogServer::eDebug);
    WriteAtEveryPriority(log);
    EXPECT_EQ(stream.str(), "debug ");

    EXPECT_TRUE(log.RemoveStream(&stream));
    // A second removal finds nothing and returns false. Setting a mask on the removed stream fails
    // as well.
    EXPECT_FALSE(log.RemoveStream(&stream));
    EXPECT_FALSE(log.SetPriorityMask(&stream, LogServer::eAll));
    // A stream the log does not hold reports mask 0.
    EXPECT_EQ(log.GetPriorityMask(&stream), 0u);
    WriteAtEveryPriority(log);
    EXPECT_EQ(stream.str(), "debug ");
}

TEST(LogServerTest, TextOfAnUnwantedPriorityLeavesTheLogUsable)
{
    LogServer log;
    std::ostringstream stream;
    log.AddStream(&stream, LogServer::eNormal);
    // Text and endl at a dropped priority must not keep the log from writing the next kept
    // message.
    log.Debug() << "dropped" << std::endl;
    log.Normal() << "kept" << std::endl;
    EXPECT_EQ(stream.str(), "kept\n");
    // Silent() gives a log with no streams, so this error text goes nowhere.
    LogServer::Silent().Error() << "nowhere";
}

TEST(LogServerTest, AddStreamScriptFunctionParsesStreamAndPriorities)
{
    auto cls = std::make_shared<zeitgeist::Class_LogServer>();
    // DefineClass is called by hand because this class object is used without a Core.
    cls->DefineClass();
    const auto addStream = cls->GetFunction("addStream");
    ASSERT_NE(addStream, nullptr);

    LogServer log;
    zeitgeist::ParameterList in;
    in.AddValue(":cerr");
    in.AddValue("eWarning|eError");
    // ":cerr" names standard error, and the second argument is priority names joined by |.
    EXPECT_EQ(addStream(&log, in), zeitgeist::ScriptValue(true));
    EXPECT_EQ(log.GetPriorityMask(&std::cerr), LogServer::eWarning | LogServer::eError);

    zeitgeist::ParameterList unknownStream;
    unknownStream.AddValue(":file");
    unknownStream.AddValue("eAll");
    EXPECT_EQ(addStream(&log, unknownStream), zeitgeist::ScriptValue(false));
    zeitgeist::ParameterList wrongType;
    wrongType.AddValue(":cout");
    wrongType.AddValue(2);
    EXPECT_EQ(addStream(&log, wrongType), zeitgeist::ScriptValue(false));
    // Neither failing call added a stream, so cout still has no mask.
    EXPECT_EQ(log.GetPriorityMask(&std::cout), 0u);
}

} // namespace
