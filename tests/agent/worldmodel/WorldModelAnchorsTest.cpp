// Reading the joint anchors needs the training server and a hinge for every joint.

#include "WorldModelHarness.h"

#include "trainserver/TrainServer.h"
#include "zeitgeist/Core.h"

TEST_F(WorldModelTest, AnchorsWithoutTheTrainingServerStop)
{
    EXPECT_EXIT(mWM->SetupJointAnchorMap(), testing::ExitedWithCode(1), "Assertion `ts' failed");
}

TEST_F(WorldModelTest, AnchorsWithoutTheRobotsJointsStop)
{
    mCore->RegisterClassObject(std::make_shared<Class_TrainServer>(), "zarvon/");
    mCore->Install(std::dynamic_pointer_cast<zeitgeist::Leaf>(mCore->New("zarvon/TrainServer")),
                   TrainServer::kNodePath);
    EXPECT_EXIT(mWM->SetupJointAnchorMap(), testing::ExitedWithCode(1), "Assertion `hj' failed");
}
