#include "utils/RequiredLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

void LinkWithout(const std::shared_ptr<int>& mPartner)
{
    REQUIRE_LINK(mPartner);
}

TEST(RequiredLinkTest, PresentLinkGoesOn)
{
    LinkWithout(std::make_shared<int>(1));
}

TEST(RequiredLinkTest, MissingLinkStopsWithOneLineAndStatusOne)
{
    // Exit status 1, not a signal: no abort() and no core dump. The whole report
    // is one line naming member, file (by its place in the source tree) and line.
    EXPECT_EXIT(LinkWithout(nullptr), testing::ExitedWithCode(1),
                "^tests/utils/RequiredLinkTest\\.cpp:12: [^\n]*LinkWithout[^\n]*: Assertion `mPartner' failed\\.\n$");
}

} // namespace
