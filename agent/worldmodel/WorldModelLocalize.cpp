// Self-localisation: the torso pose from the corner flags and goal posts seen
// in this cycle. The server shows only what lies in a cone in front of the
// camera, and only every third cycle, so complete triples of landmarks at both
// ends of the field are rare; between them the pose comes from whatever
// landmarks are in view, and without any from the gyro and the standing foot.

#include "agent/worldmodel/WorldModel.h"

#include "utils/MathUtils.h"
#include "utils/RigidFit.h"

#include <cmath>

namespace
{
/** Three landmarks at a right angle on the field: a and b on one end line, a and c
 *  on one side line. */
struct FlagTriple
{
    int a;
    int b;
    int c;
    bool goalPosts;
};

/** In this order; the last usable one gives the rotation. */
const FlagTriple kFlagTriples[] = {
    {VO_F1L, VO_F2L, VO_F1R, false}, {VO_F2L, VO_F1L, VO_F2R, false},
    {VO_F1R, VO_F2R, VO_F1L, false}, {VO_F2R, VO_F1R, VO_F2L, false},
    {VO_G1L, VO_G2L, VO_G1R, true},  {VO_G2L, VO_G1L, VO_G2R, true},
    {VO_G1R, VO_G2R, VO_G1L, true},  {VO_G2R, VO_G1R, VO_G2L, true}};

constexpr int kLandmarkCount = VO_G2R + 1;

/** Landmarks closer together than this along an axis give no estimate. */
constexpr float kMinSpan = 0.001f;
/** A triple's rotation whose elements lie further than this from the nearest proper
 *  rotation's is no rotation: one of its landmarks was misread. */
constexpr float kMaxRotationError = 0.2f;
/** An estimate further than this (m) beyond the field's edges, or above or below the
 *  ground, is no pose of the robot. The walls around the league's field stand 10 m
 *  behind the goal lines and 15 m beyond the side lines; a robot that walked up to
 *  them must still find itself. */
constexpr float kFarOutside = 15.0f;
constexpr double kTwoPi = 6.283185307179586;
/** How strongly the fit of the landmarks holds the tilt to the gyro's (m^2).
 *  Landmarks of one end lie nearly in one upright plane: turns within it are fixed
 *  by spans of metres, weighing hundreds of m^2, but the tilt towards it only by the
 *  goal's 0.8 m height (about 1 m^2), so that the server's rounding and noise would
 *  tilt a free fit by degrees and move it by metres. The gyro, exact between
 *  sightings, holds that tilt; the landmarks correct it over a few dozen sightings. */
constexpr float kGyroTiltWeight = 5.0f;
/** The camera of the upright robot stands this high (m); a fitted pose that puts it
 *  further than the slack below the ground or above that height has its tilt wrong. */
constexpr float kStandingCameraHeight = 0.55f;
constexpr float kCameraHeightSlack = 1.0f;
/** The share of the way from the robot's own motion to the landmarks' place that one
 *  vision moves its believed position: the scatter of a robot standing still shrinks
 *  to about two fifths, and a difference halves within three visions (0.18 s). */
constexpr float kLandmarkWeight = 0.25f;
/** The landmarks' noise in the robot's position (m): 95 % of their places lie this
 *  near the truth, at the goal line too, where they all lie far ahead. */
constexpr float kLandmarkNoise = 0.15f;

float LargestRotationDifference(const salt::Matrix& a, const salt::Matrix& b)
{
    float largest = 0.0f;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            largest = std::fmax(largest, std::fabs(a(row, column) - b(row, column)));
        }
    }
    return largest;
}

/** The pose's camera at a height the robot's camera can have. */
bool IsCameraHeight(const salt::Matrix& pose)
{
    return pose.Pos().z() >= -kCameraHeightSlack && pose.Pos().z() <= kStandingCameraHeight + kCameraHeightSlack;
}

float Heading2D(const salt::Vector3f& v)
{
    return std::atan2(v.y(), v.x());
}
} // namespace

bool WorldModel::Localize(salt::Matrix& pose)
{
    const salt::Matrix turned = TurnedByGyro(pose);
    // what the robot's own senses say, which a landmark estimate then replaces: the
    // gyro's turn and the standing foot's step
    mOwnMotionPose = turned;
    const bool stepped = FollowStandingFoot(mOwnMotionPose);
    // the landmarks are seen from the camera in the head, which the neck joints turn on the torso
    const salt::Matrix camera = CameraInTorso();
    const salt::Matrix cameraTurned = turned * camera;
    const std::vector<int> seen = SeenLandmarks();
    salt::Matrix estimate;
    if (EstimateFromTriples(estimate))
    {
        mPoseSource = PoseSource::Triples;
    }
    else if (seen.size() >= 3 && FitSeenLandmarks(seen, cameraTurned, estimate))
    {
        mPoseSource = PoseSource::LandmarkFit;
    }
    else if (seen.size() == 2 && EstimateFromPair(seen[0], seen[1], cameraTurned, estimate))
    {
        mPoseSource = PoseSource::LandmarkPair;
    }
    else if (seen.size() == 1 && EstimateFromOne(seen[0], cameraTurned, estimate))
    {
        mPoseSource = PoseSource::SingleLandmark;
    }
    else
    {
        pose = mOwnMotionPose;
        mPoseSource = stepped ? PoseSource::Legs : PoseSource::Gyro;
        return true;
    }
    pose = estimate * camera.RigidInverse();
    if (mPoseSource != PoseSource::Triples && stepped)
    {
        SteadyByOwnMotion(pose);
    }
    return true;
}

// The landmarks place the robot anew at each vision, a few centimetres off each time
// (more where they all lie far ahead, as from the centre spot), while its legs and
// gyro tell to millimetres how it moved since the last cycle. Replaced at each
// vision, the believed position of a robot standing still scattered by as much:
// more than the window in which a ball at its feet can be kicked, and to both sides
// of a ball between its feet. For a robot on its feet, the position moves only a
// share of the way from where its own motion puts it to where the landmarks do, as
// far as that way lies within the landmarks' noise: the noise averages out over a
// few visions, and a drift of the legs is taken back within a fraction of a second.
// The way beyond the noise is the robot moved by other means (the referee, a push)
// and is taken at once; a robot moved much further (a beam), or one that falls, lies
// or gets up, which moves further than its legs tell, is placed by the landmarks alone.
void WorldModel::SteadyByOwnMotion(salt::Matrix& pose) const
{
    const salt::Vector2f own = XYOf(mOwnMotionPose.Pos());
    const salt::Vector2f seen = XYOf(pose.Pos());
    const salt::Vector2f way = seen - own;
    const float length = way.Length();
    if (!IsOnFeet(mOwnMotionPose) || !IsLandmarkNoise(own, seen) || !(length > 0.0f))
    {
        return;
    }
    const float behind = std::fmin(length, kLandmarkNoise) * (1.0f - kLandmarkWeight);
    const salt::Vector2f steady = seen - way * (behind / length);
    pose.SetPos(salt::Vector3f(steady.x(), steady.y(), pose.Pos().z()));
}

bool WorldModel::EstimateFromTriples(salt::Matrix& estimate)
{
    salt::Vector3f positionSum;
    int estimates = 0;
    salt::Matrix lastEstimate;
    for (const FlagTriple& triple : kFlagTriples)
    {
        if (!IsFlagTripleUsable(triple.a, triple.b, triple.c))
        {
            continue;
        }
        lastEstimate = LocalizeWithFlagTriple(triple.a, triple.b, triple.c);
        salt::Vector3f position = lastEstimate.Pos();
        if (triple.goalPosts)
        {
            // the posts are placed at half the goal height, the server's markers sit at its top
            position.z() += mGoalHeight * 0.5f;
        }
        positionSum += position;
        ++estimates;
    }
    if (estimates == 0)
    {
        return false;
    }
    lastEstimate.SetPos(positionSum / static_cast<float>(estimates));
    // measured rows are only nearly orthonormal; the rest of the system needs a rotation
    salt::Matrix proper;
    if (!IsFinite(lastEstimate) || !NearestRotation(lastEstimate, proper) ||
        LargestRotationDifference(lastEstimate, proper) > kMaxRotationError || !IsPlausiblePose(proper))
    {
        return false;
    }
    estimate = proper;
    return true;
}

bool WorldModel::IsFlagTripleUsable(int a, int b, int c)
{
    return mVisionMap[a].IsSeen() && mVisionMap[b].IsSeen() && mVisionMap[c].IsSeen() && SpansField(a, b, c);
}

bool WorldModel::SpansField(int a, int b, int c)
{
    const salt::Vector3f& pa = mVisionMap[a].global;
    return std::fabs(2.0f * (mVisionMap[b].global.y() - pa.y())) >= kMinSpan &&
           std::fabs(2.0f * (mVisionMap[c].global.x() - pa.x())) >= kMinSpan;
}

salt::Matrix WorldModel::LocalizeWithFlagTriple(int a, int b, int c)
{
    salt::Matrix pose;
    if (!SpansField(a, b, c))
    {
        return pose;
    }
    const VisionSense& sa = mVisionMap[a];
    const VisionSense& sb = mVisionMap[b];
    const VisionSense& sc = mVisionMap[c];
    // rows: the field axes seen in the agent's frame
    const salt::Vector3f xAxis = (sa.local - sc.local) / (sa.global.x() - sc.global.x());
    const salt::Vector3f yAxis = (sa.local - sb.local) / (sa.global.y() - sb.global.y());
    const salt::Vector3f zAxis = xAxis.Cross(yAxis);
    pose.SetRow(0, xAxis);
    pose.SetRow(1, yAxis);
    pose.SetRow(2, zAxis);
    // the landmarks of a pair lie symmetric about the field's centre lines
    const auto dxSquares = static_cast<float>(sa.distance * sa.distance - sc.distance * sc.distance);
    const auto dySquares = static_cast<float>(sa.distance * sa.distance - sb.distance * sb.distance);
    pose.SetPos(salt::Vector3f(dxSquares / (2.0f * (sc.global.x() - sa.global.x())),
                               dySquares / (2.0f * (sb.global.y() - sa.global.y())),
                               sa.global.z() - zAxis.Dot(sa.local)));
    return pose;
}

std::vector<int> WorldModel::SeenLandmarks()
{
    std::vector<int> seen;
    for (int id = 0; id < kLandmarkCount; ++id)
    {
        const VisionSense& sense = mVisionMap[id];
        if (sense.IsSeen() && IsFinite(sense.local))
        {
            seen.push_back(id);
        }
    }
    return seen;
}

salt::Vector3f WorldModel::LandmarkAsSeen(int id)
{
    salt::Vector3f position = mVisionMap[id].global;
    if (id >= VO_G1L)
    {
        position.z() += mGoalHeight * 0.5f;
    }
    return position;
}

bool WorldModel::FitSeenLandmarks(const std::vector<int>& seen, const salt::Matrix& turned, salt::Matrix& estimate)
{
    std::vector<salt::Vector3f> local;
    std::vector<salt::Vector3f> global;
    for (int id : seen)
    {
        local.push_back(mVisionMap[id].local);
        global.push_back(LandmarkAsSeen(id));
    }
    salt::Matrix held;
    const bool heldFits = FitRigidPose(local, global, turned.Row(2), kGyroTiltWeight, held) && IsPlausiblePose(held);
    if (heldFits && IsCameraHeight(held))
    {
        estimate = held;
        return true;
    }
    // Held to a tilt that is far off (the robot set upright by a beam while the model
    // thinks it lies, or a long drift), the fit swings the landmarks' distance into
    // height and never recovers: the landmarks alone then give the tilt. Their fit is
    // rough with the server's noise, so it is taken only where it is a robot's pose.
    salt::Matrix free;
    if (FitRigidPose(local, global, turned.Row(2), 0.0f, free) && IsPlausiblePose(free) && IsCameraHeight(free))
    {
        estimate = free;
        return true;
    }
    if (!heldFits)
    {
        return false;
    }
    estimate = held;
    return true;
}


bool WorldModel::EstimateFromPair(int a, int b, const salt::Matrix& turned, salt::Matrix& estimate)
{
    // level the agent's frame with the tilt of the turned pose; what is left is a
    // turn about the field's z, which the horizontal step between the landmarks shows
    salt::Matrix tilt = salt::Matrix::RotationZ(-GetYawFromMatrix(turned)) * turned;
    tilt.SetPos(salt::Vector3f());
    const salt::Vector3f localA = mVisionMap[a].local;
    const salt::Vector3f localB = mVisionMap[b].local;
    const salt::Vector3f levelledStep = tilt.Rotate(localB) - tilt.Rotate(localA);
    const salt::Vector3f globalA = LandmarkAsSeen(a);
    const salt::Vector3f globalB = LandmarkAsSeen(b);
    const salt::Vector3f globalStep = globalB - globalA;
    if (std::hypot(levelledStep.x(), levelledStep.y()) < kMinSpan ||
        std::hypot(globalStep.x(), globalStep.y()) < kMinSpan)
    {
        return false;
    }
    salt::Matrix paired = salt::Matrix::RotationZ(Heading2D(globalStep) - Heading2D(levelledStep)) * tilt;
    paired.SetPos((globalA - paired.Rotate(localA) + globalB - paired.Rotate(localB)) * 0.5f);
    salt::Matrix proper;
    if (!NearestRotation(paired, proper) || !IsPlausiblePose(proper))
    {
        return false;
    }
    estimate = proper;
    return true;
}

// A walking robot often has a single landmark in view (a corner flag, looking along
// a side line): its rotation, exact between sightings, places it from that one.
bool WorldModel::EstimateFromOne(int a, const salt::Matrix& turned, salt::Matrix& estimate)
{
    salt::Matrix placed = turned;
    placed.SetPos(LandmarkAsSeen(a) - turned.Rotate(mVisionMap[a].local));
    if (!IsPlausiblePose(placed))
    {
        return false;
    }
    estimate = placed;
    return true;
}

salt::Matrix WorldModel::TurnedByGyro(const salt::Matrix& pose) const
{
    if (!mGyroInSensorFrame)
    {
        return pose;
    }
    // the rates are about the torso's own axes, over one cycle
    const double x = mGyroAngularVel.x();
    const double y = mGyroAngularVel.y();
    const double z = mGyroAngularVel.z();
    const double rate = std::sqrt(x * x + y * y + z * z);
    const double angle = std::remainder(rate * kCycleStep * kDegToRad, kTwoPi);
    if (!(rate > 0.0) || !std::isfinite(angle))
    {
        return pose;
    }
    const salt::Vector3f axis(static_cast<float>(x / rate), static_cast<float>(y / rate),
                              static_cast<float>(z / rate));
    salt::Matrix turn = Rodrigues(axis, static_cast<float>(angle));
    turn(3, 3) = 1.0f;
    salt::Matrix turned = pose * turn;
    // products of rounded rotations drift away from orthonormal
    if (!NearestRotation(turned, turned))
    {
        return pose;
    }
    return turned;
}

bool WorldModel::IsNearField(const salt::Vector3f& p) const
{
    return IsFinite(p) && std::fabs(p.x()) <= mFieldLength * 0.5f + kFarOutside &&
           std::fabs(p.y()) <= mFieldWidth * 0.5f + kFarOutside && std::fabs(p.z()) <= kFarOutside;
}

bool WorldModel::IsPlausiblePose(const salt::Matrix& pose) const
{
    return IsFinite(pose) && IsNearField(pose.Pos());
}
