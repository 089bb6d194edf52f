/*
 * Checks the robot model loaded from rsg/agent/nao/nao.rsg against two tables. kParts gives each
 * part's mass and offset, and kHinges gives each hinge's node names, bodies, anchor, axis and
 * limits in degrees. The fixture adds a ground plane collider and imports the robot under an
 * AgentAspect1 transform placed at the torso position. It finds bodies and joints as direct
 * children of each part's transform below kRobot. Static tests compare the imported tree with the
 * tables. Simulated tests check that the robot stands still, that driven joints turn at their set
 * speed, and that the scene keeps working after the robot is removed and imported again.
 */
#include "SceneFixture.h"

#include "oxygen/Body.h"
#include "oxygen/Collider.h"
#include "oxygen/HingeJoint.h"
#include "oxygen/RubySceneImporter.h"
#include "oxygen/Space.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

using oxygen::Body;
using oxygen::HingeJoint;
using oxygen::Joint;
using oxygen::Transform;
using salt::Vector3f;

// Turns the table's degree limits into the joint's radians; 90 degrees becomes about 1.5708.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Turns measured joint angles into degrees, so the tolerances below read in degrees.
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
// Every part path is this prefix plus a part name, such as the rfoot transform; the trailing slash
// lets plain concatenation work.
const std::string kRobot = "/usr/scene/AgentAspect1/spacenao/";

// One row of kParts: the part's transform name below kRobot, its expected body mass, and its body
// position minus the torso position.
struct Part
{
    const char* name;
    float mass;
    Vector3f position;
};

// the robot's parts in the initial pose, relative to the torso centre
const std::vector<Part> kParts = {
    {"body", 1.2171f, {0, 0, 0}},
    {"neck", 0.050f, {0, 0, 0.090f}},
    {"head", 0.350f, {0, 0, 0.155f}},
    {"rshoulder", 0.070f, {0.098f, 0, 0.075f}},
    {"rupperarm", 0.150f, {0.108f, 0.020f, 0.075f}},
    {"relbow", 0.035f, {0.098f, 0.090f, 0.084f}},
    {"rlowerarm", 0.200f, {0.098f, 0.140f, 0.084f}},
    {"lshoulder", 0.070f, {-0.098f, 0, 0.075f}},
    {"lupperarm", 0.150f, {-0.108f, 0.020f, 0.075f}},
    {"lelbow", 0.035f, {-0.098f, 0.090f, 0.084f}},
    {"llowerarm", 0.200f, {-0.098f, 0.140f, 0.084f}},
    {"rhip1", 0.090f, {0.055f, -0.010f, -0.115f}},
    {"rhip2", 0.125f, {0.055f, -0.010f, -0.115f}},
    {"rthigh", 0.275f, {0.055f, 0, -0.155f}},
    {"rshank", 0.225f, {0.055f, 0.005f, -0.280f}},
    {"rankle", 0.125f, {0.055f, -0.005f, -0.335f}},
    {"rfoot", 0.200f, {0.055f, 0.025f, -0.375f}},
    {"lhip1", 0.090f, {-0.055f, -0.010f, -0.115f}},
    {"lhip2", 0.125f, {-0.055f, -0.010f, -0.115f}},
    {"lthigh", 0.275f, {-0.055f, 0, -0.155f}},
    {"lshank", 0.225f, {-0.055f, 0.005f, -0.280f}},
    {"lankle", 0.125f, {-0.055f, -0.005f, -0.335f}},
    {"lfoot", 0.200f, {-0.055f, 0.025f, -0.375f}},
};

// One row of kHinges. perceptor and effector name child nodes of the joint. child is the part
// holding the joint and its first body; parent is the second body. anchor is relative to the torso
// centre, and min and max are stop angles in degrees.
struct Hinge
{
    const char* perceptor;
    const char* effector;
    const char* child;
    const char* parent;
    Vector3f anchor;
    Vector3f axis;
    float min;
    float max;
};

// There are 22 rows, one for every part except the torso. The hip axes with 0.7071 entries are
// normalized before comparison, so rounding does not matter.
const std::vector<Hinge> kHinges = {
    {"hj1", "he1", "neck", "body", {0, 0, 0.090f}, {0, 0, 1}, -120, 120},
    {"hj2", "he2", "head", "neck", {0, 0, 0.150f}, {1, 0, 0}, -45, 45},
    {"raj1", "rae1", "rshoulder", "body", {0.098f, 0, 0.075f}, {1, 0, 0}, -120, 120},
    {"raj2", "rae2", "rupperarm", "rshoulder", {0.098f, 0, 0.075f}, {0, 0, 1}, -95, 1},
    {"raj3", "rae3", "relbow", "rupperarm", {0.098f, 0.090f, 0.084f}, {0, 1, 0}, -120, 120},
    {"raj4", "rae4", "rlowerarm", "relbow", {0.098f, 0.090f, 0.084f}, {0, 0, 1}, -1, 90},
    {"laj1", "lae1", "lshoulder", "body", {-0.098f, 0, 0.075f}, {1, 0, 0}, -120, 120},
    {"laj2", "lae2", "lupperarm", "lshoulder", {-0.098f, 0, 0.075f}, {0, 0, 1}, -1, 95},
    {"laj3", "lae3", "lelbow", "lupperarm", {-0.098f, 0.090f, 0.084f}, {0, 1, 0}, -120, 120},
    {"laj4", "lae4", "llowerarm", "lelbow", {-0.098f, 0.090f, 0.084f}, {0, 0, 1}, -90, 1},
    {"rlj1", "rle1", "rhip1", "body", {0.055f, -0.010f, -0.115f}, {-0.7071f, 0, 0.7071f}, -90, 1},
    {"rlj2", "rle2", "rhip2", "rhip1", {0.055f, -0.010f, -0.115f}, {0, 1, 0}, -45, 25},
    {"rlj3", "rle3", "rthigh", "rhip2", {0.055f, -0.010f, -0.115f}, {1, 0, 0}, -25, 100},
    {"rlj4", "rle4", "rshank", "rthigh", {0.055f, -0.005f, -0.235f}, {1, 0, 0}, -130, 1},
    {"rlj5", "rle5", "rankle", "rshank", {0.055f, -0.005f, -0.335f}, {1, 0, 0}, -45, 75},
    {"rlj6", "rle6", "rfoot", "rankle", {0.055f, -0.005f, -0.340f}, {0, 1, 0}, -25, 45},
    {"llj1", "lle1", "lhip1", "body", {-0.055f, -0.010f, -0.115f}, {-0.7071f, 0, -0.7071f}, -90, 1},
    {"llj2", "lle2", "lhip2", "lhip1", {-0.055f, -0.010f, -0.115f}, {0, 1, 0}, -25, 45},
    {"llj3", "lle3", "lthigh", "lhip2", {-0.055f, -0.010f, -0.115f}, {1, 0, 0}, -25, 100},
    {"llj4", "lle4", "lshank", "lthigh", {-0.055f, -0.005f, -0.235f}, {1, 0, 0}, -130, 1},
    {"llj5", "lle5", "lankle", "lshank", {-0.055f, -0.005f, -0.335f}, {1, 0, 0}, -45, 75},
    {"llj6", "lle6", "lfoot", "lankle", {-0.055f, -0.005f, -0.340f}, {0, 1, 0}, -45, 25},
};

class NaoModelTest : public SceneFixture
{
protected:
    /** The ground: a plane at z = 0. */
    void SetUp() override
    {
        // The ground goes straight into the scene before each test; the foot heights in the
        // standing test are measured against it.
        core->Install(std::dynamic_pointer_cast<zeitgeist::Leaf>(core->New("oxygen/PlaneCollider")), "ground", scene);
    }

    /** Imports the robot below "AgentAspect1", its torso centre at torso. */
    void ImportRobot(const Vector3f& torso)
    {
        // The model is imported beneath this transform, so every part lies offset by torso, and
        // the tests add torso to the table values.
        auto aspect = AddTransform("AgentAspect1", torso);
        oxygen::RubySceneImporter importer(core);
        // A failed import prints the error stream, and the next assertion also fails on any
        // message at all, including a non-fatal one.
        ASSERT_TRUE(importer.Import("rsg/agent/nao/nao.rsg", aspect, zeitgeist::ParameterList())) << errors.str();
        ASSERT_EQ("", errors.str());
    }

    /** The first direct child whose class name is exactly "Body", as the system looks it up. */
    std::shared_ptr<Body> PartBody(const std::string& part) const
    {
        // The lookup yields null when the path is missing or is not a Transform; returning null
        // lets the caller's assertion name the part.
        auto transform = Get<Transform>(kRobot + part);
        if (!transform)
        {
            return nullptr;
        }
        for (const auto& child : transform->GetChildren())
        {
            if (child->GetClass() && child->GetClass()->GetName() == "Body")
            {
                return std::dynamic_pointer_cast<Body>(child);
            }
        }
        return nullptr;
    }

    /** The first direct child whose class is or derives from Joint. */
    std::shared_ptr<HingeJoint> PartJoint(const std::string& part) const
    {
        auto transform = Get<Transform>(kRobot + part);
        if (!transform)
        {
            return nullptr;
        }
        for (const auto& child : transform->GetChildren())
        {
            // Unlike PartBody, this accepts classes derived from Joint; the cast then yields null
            // for a joint that is not a hinge, so callers see it as no joint.
            if (child->GetClass() && child->GetClass()->SupportsClass("oxygen/Joint"))
            {
                return std::dynamic_pointer_cast<HingeJoint>(child);
            }
        }
        return nullptr;
    }

    // Holds the pose by giving each of the 22 hinge motors zero velocity; it must run after
    // ImportRobot, because every joint is looked up and used directly.
    void ZeroAllJointVelocities()
    {
        for (const auto& hinge : kHinges)
        {
            PartJoint(hinge.child)->SetMotorVelocity(0.0f);
        }
    }
};

TEST_F(NaoModelTest, PartsAreWhereAndAsHeavyAsTheModelSays)
{
    const Vector3f aspect(1, 2, 3);
    ImportRobot(aspect);
    // Checks the table size so that a dropped row cannot let the loop pass.
    ASSERT_EQ(23u, kParts.size());

    float total = 0.0f;
    for (const auto& part : kParts)
    {
        auto body = PartBody(part.name);
        ASSERT_TRUE(body) << part.name;
        // The world position is the aspect plus the table offset; with aspect (1, 2, 3) the neck
        // is expected at (1, 2, 3.090).
        EXPECT_THAT(body->GetPosition(), VectorNear(aspect + part.position, 1e-6f)) << part.name;
        EXPECT_NEAR(part.mass, body->GetMass(), 1e-6f) << part.name;
        total += body->GetMass();
    }
    // The table masses sum to 4.6071; the summed body masses must match within 1e-5.
    EXPECT_NEAR(4.6071f, total, 1e-5f);
}

TEST_F(NaoModelTest, HingesHaveTheModelsAnchorsAxesAndLimits)
{
    const Vector3f aspect(-2, 1, 0.5f);
    ImportRobot(aspect);
    ASSERT_EQ(22u, kHinges.size());

    for (const auto& hinge : kHinges)
    {
        auto joint = PartJoint(hinge.child);
        ASSERT_TRUE(joint) << hinge.child;
        const Vector3f childPos = PartBody(hinge.child)->GetPosition();
        // The world anchor is the aspect plus the table anchor: for rlj4 with aspect (-2, 1, 0.5)
        // that is (-1.945, 0.995, 0.265).
        EXPECT_THAT(joint->GetWorldAnchor(Joint::BI_FIRST), VectorNear(aspect + hinge.anchor, 1e-6f))
            << hinge.perceptor;
        // as the world model reads it: on the first body, in the frame of the joint node
        EXPECT_THAT(joint->GetAnchor(Joint::BI_FIRST), VectorNear(aspect + hinge.anchor - childPos, 1e-6f))
            << hinge.perceptor;
        // The table axis is normalized first, so the hip axes with 0.7071 entries compare at unit
        // length.
        EXPECT_THAT(joint->GetAxis(), VectorNear(hinge.axis.Normalized(), 1e-6f)) << hinge.perceptor;
        // The first body is the part holding the joint and the second is its parent, matching the
        // table's child and parent columns.
        EXPECT_EQ(PartBody(hinge.child), joint->GetBody(Joint::BI_FIRST)) << hinge.perceptor;
        EXPECT_EQ(PartBody(hinge.parent), joint->GetBody(Joint::BI_SECOND)) << hinge.perceptor;
        // For example, rlj4's low stop of -130 degrees is about -2.269 rad.
        EXPECT_NEAR(hinge.min * kDegToRad, joint->GetLowStop(), 1e-6f) << hinge.perceptor;
        EXPECT_NEAR(hinge.max * kDegToRad, joint->GetHighStop(), 1e-6f) << hinge.perceptor;
        // Every hinge shares the same motor force and top speed.
        EXPECT_FLOAT_EQ(10.0f, joint->GetMaxMotorForce()) << hinge.perceptor;
        EXPECT_FLOAT_EQ(6.1395f, joint->GetMaxSpeed()) << hinge.perceptor;
        // The imported pose is each hinge's zero angle.
        EXPECT_NEAR(0.0f, joint->GetAngle(), 1e-6f) << hinge.perceptor;
        // Perceptor and effector are looked up by name as direct children of the joint node.
        EXPECT_TRUE(joint->GetChild(hinge.perceptor)) << hinge.perceptor;
        EXPECT_TRUE(joint->GetChild(hinge.effector)) << hinge.effector;
    }
}

TEST_F(NaoModelTest, TreeHasTheShapeTheSystemLooksUp)
{
    ImportRobot(Vector3f());

    // The model root must be a Space, not a Transform.
    auto spacenao = core->Get("/usr/scene/AgentAspect1/spacenao");
    EXPECT_TRUE(std::dynamic_pointer_cast<oxygen::Space>(spacenao));
    EXPECT_FALSE(std::dynamic_pointer_cast<Transform>(spacenao));
    // The torso carries no joint, so PartJoint finds nothing under body.
    EXPECT_EQ(nullptr, PartJoint("body")) << "the torso has no joint";
    // Sensor and shape nodes that are looked up by fixed paths relative to kRobot.
    for (const char* path : {"body/boxBody", "body/TorsoCollider", "body/time", "body/gamestate", "body/torso",
                             "body/hear", "head/vision", "rfoot/rf", "lfoot/lf", "neck/capsuleBody",
                             "head/sphereBody", "rthigh/boxBody"})
    {
        EXPECT_TRUE(core->Get(kRobot + path)) << path;
    }
    for (const char* part : {"body", "neck", "head", "rupperarm", "rlowerarm", "llowerarm", "rthigh", "rshank",
                             "rfoot", "lfoot"})
    {
        // Each listed part must have a collider somewhere beneath its transform.
        auto collider = Get<Transform>(kRobot + part)->FindChildOfType<oxygen::Collider>();
        ASSERT_TRUE(collider) << part;
        // softer than the field: the league's server meets the ground this way
        EXPECT_FLOAT_EQ(0.4f, collider->GetSurface().softERP) << part;
    }
}

TEST_F(NaoModelTest, StandsStillWithItsJointsHeld)
{
    // Foot bodies sit 0.375 below the torso centre, so this starts them at z = 0.010, the height
    // expected after two seconds.
    ImportRobot(Vector3f(0, 0, 0.385f));
    ZeroAllJointVelocities();

    // Two simulated seconds with every motor held at zero velocity.
    Simulate(2.0f);

    auto torso = PartBody("body");
    EXPECT_NEAR(0.385f, torso->GetPosition().z(), 0.005f);
    EXPECT_NEAR(0.0f, torso->GetPosition().x(), 0.005f);
    EXPECT_NEAR(0.0f, torso->GetPosition().y(), 0.005f);
    // Element (2, 2) is the z part of the torso's up axis; above 0.999 means tilted less than
    // about 2.6 degrees.
    EXPECT_GT(torso->GetRotation()(2, 2), 0.999f) << "the torso stays upright";
    EXPECT_LT(torso->GetVelocity().Length(), 0.01f);
    for (const auto& hinge : kHinges)
    {
        // Every hinge must stay within one degree of its start angle.
        EXPECT_NEAR(0.0f, PartJoint(hinge.child)->GetAngle() * kRadToDeg, 1.0f) << hinge.perceptor;
    }
    for (const char* foot : {"lfoot", "rfoot"})
    {
        EXPECT_NEAR(-0.375f + 0.385f, PartBody(foot)->GetPosition().z(), 0.005f) << foot;
    }
}

TEST_F(NaoModelTest, DrivenJointTurnsAtItsMotorVelocity)
{
    ImportRobot(Vector3f(0, 0, 0.385f));
    ZeroAllJointVelocities();
    for (const char* part : {"neck", "rshoulder", "lelbow"})
    {
        // A velocity of 1 over the half second below gives 0.5 rad, which is 28.6 degrees, the
        // angle checked afterwards.
        PartJoint(part)->SetMotorVelocity(1.0f);
    }

    Simulate(0.5f);

    for (const char* part : {"neck", "rshoulder", "lelbow"})
    {
        EXPECT_NEAR(28.6f, PartJoint(part)->GetAngle() * kRadToDeg, 1.0f) << part;
    }
    // a positive neck angle turns the head to the left (-x): its forward axis follows
    EXPECT_LT(PartBody("head")->GetRotation().Column(1).x(), -0.4f);
    // The torso height must hold within 0.01 while three joints turn.
    EXPECT_NEAR(0.385f, PartBody("body")->GetPosition().z(), 0.01f);
}

TEST_F(NaoModelTest, RemovedRobotLeavesTheSceneWorking)
{
    ImportRobot(Vector3f(0, 0, 0.385f));
    Simulate(0.2f);
    // Delete must succeed, because the aspect path exists; the scene then keeps simulating without
    // the robot.
    ASSERT_TRUE(core->Delete("/usr/scene/AgentAspect1"));
    Simulate(0.2f);
    // The same path is reused, and the import must again produce no error message.
    ImportRobot(Vector3f(0, 0, 0.385f));
    Simulate(0.2f);
    EXPECT_NEAR(0.385f, PartBody("body")->GetPosition().z(), 0.01f);
}

} // namespace
