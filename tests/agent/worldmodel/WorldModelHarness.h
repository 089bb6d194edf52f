#ifndef TESTS_AGENT_WORLDMODELHARNESS_H
#define TESTS_AGENT_WORLDMODELHARNESS_H

#include "agent/worldmodel/WorldModel.h"
#include "salt/Matrix.h"
#include "salt/Vector3f.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

/** A world model linked into a core of its own, as the agent's node tree holds it,
 *  with the S-expression parser registered and the log's errors captured. */
class WorldModelTest : public ::testing::Test
{
protected:
    WorldModelTest();

    /** Sets the soccer script variables and reads them in, as the first thinking cycle does. */
    void SetupField(float length = 30.0f, float width = 20.0f, float goalWidth = 2.1f, float goalDepth = 0.6f,
                    float goalHeight = 0.8f);

    /** Runs one update with the message; a "time" predicate 0.02 s after the
     *  previous one is put in front so that no time jump is logged. */
    void UpdateAtNextCycle(const std::string& body);

    std::string TakeErrors();

    zeitgeist::Zeitgeist mZeitgeist;
    std::shared_ptr<zeitgeist::Core> mCore;
    std::ostringstream mErrors;
    std::shared_ptr<WorldModel> mWM;
    double mTime = 100.0;
};

/** Text of a "pol" reading of a point in the viewer's frame, as the server writes it. */
std::string Pol(const salt::Vector3f& local, int decimals = 2);

/** A viewer placed in the field, for writing what it would see. */
struct SyntheticView
{
    /** agent frame to field frame */
    salt::Matrix pose;
    int decimals = 2;

    /** The entry "(NAME (pol d theta phi))" for a field point. */
    std::string Entry(const std::string& name, const salt::Vector3f& fieldPoint) const;
};

/** Where the league's server puts the landmarks of a 30 x 20 field (goal posts at the
 *  top of the goal opening). */
struct ServerLandmark
{
    std::string name;
    salt::Vector3f position;
};
std::vector<ServerLandmark> ServerLandmarks(float length = 30.0f, float width = 20.0f, float goalWidth = 2.1f,
                                            float goalHeight = 0.8f);

/** A "See" in the server's format that names the players 1 to last of the own
 *  team ("Zarvon3D") and then of opponentTeam, each with its head and feet. */
std::string SeeBothTeamsUpTo(int last, const std::string& opponentTeam);

/** The ids below limit of the objects seen in the world model's last message. */
std::vector<int> SeenObjectIds(WorldModel& wm, int limit);

/** A pose of yaw degrees about z, then pitch about x (the agent frame's sideways axis), at position. */
salt::Matrix PoseOf(const salt::Vector3f& position, float yawDeg, float pitchDeg = 0.0f);

/** The robot's camera (the centre of its head) in the torso's frame, with the neck
 *  turned by hj1 = panDeg about z and the head by hj2 = tiltDeg about x. */
salt::Matrix CameraInTorso(float panDeg, float tiltDeg);

#endif
