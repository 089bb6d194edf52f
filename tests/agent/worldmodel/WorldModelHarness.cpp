/*
 * Builds the fixture and message writers that world-model tests use. The fixture gives each test
 * its own core with the world model installed, captures error-level log output, and stamps every
 * update with a clock that advances by one cycle. The free functions write server-style vision
 * text for a viewer at a chosen pose: PoseOf and CameraInTorso build the pose matrices, Entry
 * moves a field point into the viewer's frame, and Pol formats it as distance and angles.
 * SeenObjectIds reads back which objects the model marked as seen.
 */
#include "WorldModelHarness.h"

#include "support/WorldModelSetup.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}
} // namespace

WorldModelTest::WorldModelTest() : mCore(mZeitgeist.GetCore())
{
    // Error messages collect in mErrors until TakeErrors drains them.
    mCore->GetLogServer()->AddStream(&mErrors, zeitgeist::LogServer::eError);
    mWM = InstallWorldModel(*mCore);
}

void WorldModelTest::SetupField(float length, float width, float goalWidth, float goalDepth, float goalHeight)
{
    FieldSizes sizes;
    sizes.length = length;
    sizes.width = width;
    sizes.goalWidth = goalWidth;
    sizes.goalDepth = goalDepth;
    sizes.goalHeight = goalHeight;
    ::SetupField(*mCore, *mWM, sizes);
}

void WorldModelTest::UpdateAtNextCycle(const std::string& body)
{
    // Each call advances the clock by one 0.02 s cycle, so the first update is stamped 100.02.
    mTime += 0.02;
    mWM->Update("(time (now " + Fixed(mTime, 2) + "))" + body);
}

std::string WorldModelTest::TakeErrors()
{
    std::string text = mErrors.str();
    // Clearing the buffer makes the next TakeErrors return only errors logged after this call.
    mErrors.str("");
    return text;
}

std::string Pol(const salt::Vector3f& local, int decimals)
{
    const double d = std::sqrt(double(local.x()) * local.x() + double(local.y()) * local.y() +
                               double(local.z()) * local.z());
    // straight ahead is +y of the viewer's frame, angles grow to the left
    double theta = std::atan2(local.y(), local.x()) * kRadToDeg - 90.0;
    // atan2 minus 90 lies in (-270, 90]; this brings it into (-180, 180]. For example, local (-1,
    // -1, 0) gives -135 - 90 = -225, which becomes 135 (behind and to the left).
    if (theta < -180.0)
    {
        theta += 360.0;
    }
    // A point at the viewer itself would divide by zero, so its elevation is reported as 0.
    const double phi = d > 0.0 ? std::asin(local.z() / d) * kRadToDeg : 0.0;
    return "(pol " + Fixed(d, decimals) + " " + Fixed(theta, decimals) + " " + Fixed(phi, decimals) + ")";
}

std::string SyntheticView::Entry(const std::string& name, const salt::Vector3f& fieldPoint) const
{
    // The pose maps agent to field, so subtracting its position and inverse-rotating maps field to
    // agent.
    const salt::Vector3f local = pose.InverseRotate(fieldPoint - pose.Pos());
    return "(" + name + " " + Pol(local, decimals) + ")";
}

std::vector<ServerLandmark> ServerLandmarks(float length, float width, float goalWidth, float goalHeight)
{
    const float x = length / 2;
    const float y = width / 2;
    const float g = goalWidth / 2;
    // The F entries are corner flags on the ground, and the G entries are goal posts at
    // ±goalWidth/2 raised to goalHeight.
    return {{"F1L", {-x, y, 0}},         {"F1R", {x, y, 0}},          {"F2L", {-x, -y, 0}},
            {"F2R", {x, -y, 0}},         {"G1L", {-x, g, goalHeight}}, {"G1R", {x, g, goalHeight}},
            {"G2L", {-x, -g, goalHeight}}, {"G2R", {x, -g, goalHeight}}};
}

salt::Matrix CameraInTorso(float panDeg, float tiltDeg)
{
    // the neck joint, the head joint and the head's centre above the torso's centre (m)
    constexpr float neckJoint = 0.09f;
    constexpr float headJoint = 0.15f;
    constexpr float headCentre = 0.155f;
    // The product acts right to left on a point in the camera frame: lift it to the head joint,
    // tilt, lift it to the neck, pan, then lift it to the torso.
    return salt::Matrix::Translation(salt::Vector3f(0.0f, 0.0f, neckJoint)) *
           salt::Matrix::RotationZ(static_cast<float>(panDeg / kRadToDeg)) *
           salt::Matrix::Translation(salt::Vector3f(0.0f, 0.0f, headJoint - neckJoint)) *
           salt::Matrix::RotationX(static_cast<float>(tiltDeg / kRadToDeg)) *
           salt::Matrix::Translation(salt::Vector3f(0.0f, 0.0f, headCentre - headJoint));
}

salt::Matrix PoseOf(const salt::Vector3f& position, float yawDeg, float pitchDeg)
{
    salt::Matrix pose = salt::Matrix::RotationZ(static_cast<float>(yawDeg / kRadToDeg)) *
                        salt::Matrix::RotationX(static_cast<float>(pitchDeg / kRadToDeg));
    pose.SetPos(position);
    return pose;
}

std::string SeeBothTeamsUpTo(int last, const std::string& opponentTeam)
{
    std::string see = "(See";
    for (const std::string& team : {std::string("Zarvon3D"), opponentTeam})
    {
        for (int unum = 1; unum <= last; ++unum)
        {
            // The distance grows with the player number, so player 1 is read at 3.
            const std::string d = std::to_string(2 + unum);
            see += " (P (team " + team + ") (id " + std::to_string(unum) + ") (head (pol " + d + " 10.5 2.1))" +
                   " (rfoot (pol " + d + " 10.2 -7.4)) (lfoot (pol " + d + " 11.3 -7.4)))";
        }
    }
    return see + ")";
}

std::vector<int> SeenObjectIds(WorldModel& wm, int limit)
{
    std::vector<int> seen;
    // Only ids 0 to limit-1 are checked.
    for (int id = 0; id < limit; ++id)
    {
        if (wm.GetVisionSense(id).IsSeen())
        {
            seen.push_back(id);
        }
    }
    return seen;
}
