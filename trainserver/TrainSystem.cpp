#include "trainserver/TrainSystem.h"

#include "zeitgeist/LogServer.h"

void TrainSystem::OnLink()
{
    mTrainServer.SetKey(GetCore(), TrainServer::kNodePath);
    if (!mTrainServer)
    {
        GetLog().Error() << "(TrainSystem) ERROR: TrainServer get failed" << std::endl;
    }
}

void TrainSystem::OnUnlink()
{
    // nothing to release: the path to the server is a weak reference
}
