#ifndef TESTS_OXYGEN_COREFIXTURE_H
#define TESTS_OXYGEN_COREFIXTURE_H

#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/FileServer.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

/** A core with a log server at "/sys/server/log", its warnings and errors
 *  captured in errors, and a file server at "/sys/server/file": what the
 *  framework's own start-up installs, without the script server. */
class CoreFixture : public ::testing::Test
{
protected:
    CoreFixture()
    {
        core->Install(log, "/sys/server/log");
        core->SetLogServer(log);
        log->AddStream(&errors, zeitgeist::LogServer::eWarning | zeitgeist::LogServer::eError);
        core->Install(files, "/sys/server/file");
        core->SetFileServer(files);
    }

    ~CoreFixture() override { core->Shutdown(); }

    /** Registers plain leaves under "standin/" for classes a scene names but the test does not need. */
    void RegisterStandIns(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
        {
            core->RegisterClassObject(std::make_shared<zeitgeist::ConcreteClass<zeitgeist::Leaf>>(name), "standin/");
        }
    }

    template <class T> std::shared_ptr<T> Get(const std::string& path) const
    {
        return std::dynamic_pointer_cast<T>(core->Get(path));
    }

    // first, so that the log's stream outlives everything that may still write to it
    std::ostringstream errors;
    std::shared_ptr<zeitgeist::Core> core = zeitgeist::Core::Create();
    std::shared_ptr<zeitgeist::LogServer> log = std::make_shared<zeitgeist::LogServer>();
    std::shared_ptr<zeitgeist::FileServer> files = std::make_shared<zeitgeist::FileServer>();
};

#endif
