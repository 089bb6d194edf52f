#ifndef TESTS_UTILS_LOGGEDNODETEST_H
#define TESTS_UTILS_LOGGEDNODETEST_H

#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

/** A node of class Node inside a core whose log keeps the error messages. */
template <class Node> class LoggedNodeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mCore = zeitgeist::Core::Create();
        mLog = std::make_shared<zeitgeist::LogServer>();
        mLog->AddStream(&mErrors, zeitgeist::LogServer::eError);
        mCore->SetLogServer(mLog);
        mNode = std::make_shared<Node>();
        mNode->SetCore(mCore);
    }

    /** The errors logged since the last call. */
    std::string TakeErrors()
    {
        const std::string text = mErrors.str();
        mErrors.str("");
        return text;
    }

    std::shared_ptr<zeitgeist::Core> mCore;
    std::shared_ptr<zeitgeist::LogServer> mLog;
    std::ostringstream mErrors;
    std::shared_ptr<Node> mNode;
};

#endif // TESTS_UTILS_LOGGEDNODETEST_H
