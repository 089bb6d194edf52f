/*
 * Tests the physics-backed scene graph: how Transform poses compose, how a Body keeps its
 * Transform in step, how mass and script setters check their values, and what happens to bodies
 * outside a scene or removed during simulation. Contacts, static colliders, spaces, drag and hinge
 * joints are checked after simulated time. Add creates a node by its class path and installs it
 * under a parent, and AddBox combines a Transform, a Body and a BoxCollider of one size. Simulate,
 * from the fixture, steps the scene in fixed steps of kStep. HingeJointTest builds two stacked
 * boxes without gravity, and each of its tests attaches the joint before setting the anchor and
 * axis.
 */
#include "SceneFixture.h"

#include "oxygen/Body.h"
#include "oxygen/BoxCollider.h"
#include "oxygen/HingeJoint.h"
#include "oxygen/PhysicsError.h"
#include "oxygen/PlaneCollider.h"
#include "oxygen/SimulationServer.h"
#include "oxygen/Space.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace
{

using oxygen::Body;
using oxygen::BoxCollider;
using oxygen::HingeJoint;
using oxygen::Joint;
using oxygen::PlaneCollider;
using oxygen::Transform;
using salt::Vector3f;

class SceneGraphTest : public SceneFixture
{
protected:
    // If the class at classPath is not a T, the cast yields null and the caller receives null. A
    // failed install is reported as a test failure but does not stop the test.
    template <class T> std::shared_ptr<T> Add(const std::string& classPath, const std::string& name,
                                              const std::shared_ptr<zeitgeist::Leaf>& parent)
    {
        auto object = std::dynamic_pointer_cast<T>(core->New(classPath));
        EXPECT_TRUE(core->Install(object, name, parent));
        return object;
    }

    void AddGround()
    {
        Add<PlaneCollider>("oxygen/PlaneCollider", "ground", scene);
    }

    /** A Transform at pos with a box body of the size and mass and a box collider. */
    std::shared_ptr<Body> AddBox(const std::string& name, const Vector3f& pos, const Vector3f& size, float mass,
                                 const std::shared_ptr<zeitgeist::Leaf>& parent = nullptr)
    {
        // Without a parent the box goes directly below the scene. The Body and the collider are
        // named "boxBody" and "collider" below the Transform named name.
        auto transform = Add<Transform>("oxygen/Transform", name, parent ? parent : scene);
        transform->SetLocalPos(pos);
        auto body = Add<Body>("oxygen/Body", "boxBody", transform);
        // The mass is spread over a box of the same size as the collider, so inertia and contact
        // shape agree.
        EXPECT_TRUE(body->SetBoxTotal(mass, size));
        EXPECT_TRUE(Add<BoxCollider>("oxygen/BoxCollider", "collider", transform)->SetBoxLengths(size));
        return body;
    }
};

// inner sits at (1,2,3) + (1,0,0) = (2,2,3). Its 90 degree turn about z maps leaf's local (1,0,0)
// to (0,1,0), so leaf is at (2,3,3).
TEST_F(SceneGraphTest, WorldPoseComposesTheTransformsAbove)
{
    auto outer = AddTransform("outer", Vector3f(1, 2, 3));
    auto inner = Add<Transform>("oxygen/Transform", "inner", outer);
    salt::Matrix local = salt::Matrix::RotationZ(kPi / 2);
    local.SetPos(Vector3f(1, 0, 0));
    inner->SetLocalTransform(local);
    auto leaf = Add<Transform>("oxygen/Transform", "leaf", inner);
    leaf->SetLocalPos(Vector3f(1, 0, 0));

    EXPECT_THAT(inner->GetWorldTransform().Pos(), VectorNear(Vector3f(2, 2, 3), 1e-6f));
    // the inner frame is turned by 90 degrees: its x is the world's y
    EXPECT_THAT(leaf->GetWorldTransform().Pos(), VectorNear(Vector3f(2, 3, 3), 1e-6f));
}

// part sits at the parent's (0,0,1) plus its own (1,0,0), which is (1,0,1) in the world.
TEST_F(SceneGraphTest, TransformFollowsItsBody)
{
    auto parent = AddTransform("parent", Vector3f(0, 0, 1));
    auto part = Add<Transform>("oxygen/Transform", "part", parent);
    part->SetLocalPos(Vector3f(1, 0, 0));
    auto body = Add<Body>("oxygen/Body", "body", part);
    auto child = Add<Transform>("oxygen/Transform", "child", part);
    child->SetLocalPos(Vector3f(0, 0, 0.5f));

    // the body starts where its Transform is
    EXPECT_THAT(body->GetPosition(), VectorNear(Vector3f(1, 0, 1), 1e-6f));

    body->SetPosition(Vector3f(5, 6, 7));
    body->SetRotation(salt::Matrix::RotationX(kPi / 2));
    EXPECT_THAT(part->GetWorldTransform().Pos(), VectorNear(Vector3f(5, 6, 7), 1e-6f));
    // The local position is the world position less the parent's offset: (5,6,7) - (0,0,1) =
    // (5,6,6).
    EXPECT_THAT(part->GetLocalTransform().Pos(), VectorNear(Vector3f(5, 6, 6), 1e-6f));
    // the child's z is turned onto the world's -y
    EXPECT_THAT(child->GetWorldTransform().Pos(), VectorNear(Vector3f(5, 5.5f, 7), 1e-5f));

    // moving the Transform moves its body
    part->SetLocalPos(Vector3f(0, 0, 2));
    // The local (0,0,2) plus the parent's (0,0,1) puts the body at (0,0,3).
    EXPECT_THAT(body->GetPosition(), VectorNear(Vector3f(0, 0, 3), 1e-6f));
}

TEST_F(SceneGraphTest, AnErrorInsideThePhysicsIsThrownNotAnAbort)
{
    auto body = Add<Body>("oxygen/Body", "body", AddTransform("part", Vector3f()));
    // The valid rotation is saved so it can be restored after the refused ones.
    const salt::Matrix before = body->GetRotation();
    // ODE refuses what is no rotation at all: its rows zero, or not finite
    const salt::Matrix nan(NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    for (const salt::Matrix& rotation : {salt::Matrix::Zero(), nan})
    {
        EXPECT_THROW(body->SetRotation(rotation), oxygen::PhysicsError);
    }
    // the scene goes on
    body->SetRotation(before);
    scene->Step(kStep);
    // Only the first row is compared, to see that the restored rotation survived a step.
    EXPECT_THAT(body->GetRotation().Row(0), VectorNear(before.Row(0), 1e-6f));
}

// Each Set...Total call replaces the mass with its total, whatever the shape.
TEST_F(SceneGraphTest, BodyMassFromShapes)
{
    auto body = Add<Body>("oxygen/Body", "body", AddTransform("part", Vector3f()));
    EXPECT_TRUE(body->SetBoxTotal(1.5f, Vector3f(0.1f, 0.2f, 0.3f)));
    EXPECT_FLOAT_EQ(1.5f, body->GetMass());
    EXPECT_TRUE(body->SetSphereTotal(0.026f, 0.042f));
    EXPECT_FLOAT_EQ(0.026f, body->GetMass());
    EXPECT_TRUE(body->SetCapsuleTotal(0.05f, 0.015f, 0.08f));
    EXPECT_FLOAT_EQ(0.05f, body->GetMass());
    EXPECT_TRUE(body->SetMass(2.0f));
    EXPECT_FLOAT_EQ(2.0f, body->GetMass());
    // A box side of zero is refused, and so is a negative mass. After both refusals the mass is
    // still the 2.0 set before.
    EXPECT_FALSE(body->SetBoxTotal(1.0f, Vector3f(0, 1, 1)));
    EXPECT_FALSE(body->SetMass(-1.0f));
    EXPECT_FLOAT_EQ(2.0f, body->GetMass());
}

// Each script function takes exactly its arguments, numbers where numbers are due
// (an int reads as a float), and refuses values out of range.
TEST_F(SceneGraphTest, ScriptFunctionsTakeExactlyTheirArguments)
{
    using Arg = std::variant<int, float, std::string>;
    // One script call: the object it goes to, the function name, the arguments, and whether the
    // function must report success.
    struct Case
    {
        std::shared_ptr<zeitgeist::Object> object;
        const char* function;
        std::vector<Arg> args;
        bool accepted;
    };
    auto body = AddBox("box", Vector3f(0, 0, 1), Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    auto collider = Get<BoxCollider>("/usr/scene/box/collider");
    auto joint = Add<HingeJoint>("oxygen/HingeJoint", "joint", Get<Transform>("/usr/scene/box"));
    // The cases cover an int where a float is due (accepted), a string where a number is due
    // (refused), too few or too many arguments (refused), and values out of range such as negative
    // drag or a bounce above 1 (refused).
    const std::vector<Case> cases = {
        {body, "setMass", {2.0f}, true},
        {body, "setMass", {}, false},
        {body, "setMass", {1, 2}, false},
        {body, "setMass", {std::string("1")}, false},
        {body, "setBoxTotal", {1.0f, 0.1f, 0.2f, 0.3f}, true},
        {body, "setBoxTotal", {1.0f, 0.1f, 0.2f}, false},
        {body, "setSphereTotal", {1, 0.1f}, true},
        {body, "setSphereTotal", {1.0f, std::string("0.1")}, false},
        {body, "setCapsuleTotal", {1.0f, 0.05f, 0.2f}, true},
        {body, "setCapsuleTotal", {1.0f, 0.05f, 0.2f, 0.1f}, false},
        {body, "setLinearDrag", {0.5f}, true},
        {body, "setLinearDrag", {-0.5f}, false},
        {body, "setAngularDrag", {1}, true},
        {body, "setAngularDrag", {-1}, false},
        {body, "setAngularDrag", {0.5f, 0.5f}, false},
        {collider, "setBounce", {0.5f}, true},
        {collider, "setBounce", {1.5f}, false},
        {collider, "setSoftERP", {0.4f}, true},
        {collider, "setSoftERP", {-0.1f}, false},
        {joint, "setMaxSpeed", {2.0f}, true},
        {joint, "setMaxSpeed", {-1.0f}, false},
        {joint, "setMaxSpeed", {}, false},
    };
    for (const Case& c : cases)
    {
        zeitgeist::ParameterList in;
        for (const Arg& arg : c.args)
        {
            // std::visit adds each argument with its own type, so an int reaches the function as
            // an int value.
            std::visit([&in](const auto& value) { in.AddValue(value); }, arg);
        }
        zeitgeist::ScriptValue result;
        // Invoke only says that the function exists and ran; whether it accepted the arguments is
        // in result, as a bool.
        ASSERT_TRUE(c.object->Invoke(c.function, in, result)) << c.function;
        EXPECT_EQ(result, zeitgeist::ScriptValue(c.accepted)) << c.function << " with " << c.args.size() << " values";
    }
    // The last accepted mass call is setCapsuleTotal with a mass of 1.0.
    EXPECT_FLOAT_EQ(1.0f, body->GetMass()) << "the last mass accepted";
    // The refused -1.0 left the accepted speed of 2.0 in place.
    EXPECT_FLOAT_EQ(2.0f, joint->GetMaxSpeed());
}

// /usr/loose lies outside /usr/scene, so the body gets no physics body. Setters then fail or do
// nothing, and an error is logged.
TEST_F(SceneGraphTest, BodyOutsideASceneIsInertAndSaysSo)
{
    auto loose = std::dynamic_pointer_cast<Transform>(core->New("oxygen/Transform"));
    core->Install(loose, "/usr/loose");
    auto body = Add<Body>("oxygen/Body", "body", loose);

    EXPECT_EQ(nullptr, body->GetODEBody());
    EXPECT_FALSE(body->SetBoxTotal(1.0f, Vector3f(1, 1, 1)));
    body->SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(), body->GetPosition());
    EXPECT_FALSE(body->IsEnabled());
    EXPECT_NE(std::string::npos, errors.str().find("is not below a scene"));
}

// The box is 0.1 high, so at rest its centre is 0.05 above the plane while x and y stay put. The
// contact forces add up to its weight, 2 * 9.81 = 19.62.
TEST_F(SceneGraphTest, BoxDroppedOnTheGroundComesToRestOnIt)
{
    AddGround();
    const Vector3f size(0.1f, 0.2f, 0.1f);
    auto body = AddBox("box", Vector3f(0.3f, 0.4f, 0.5f), size, 2.0f);
    auto collider = Get<BoxCollider>("/usr/scene/box/collider");
    ASSERT_TRUE(collider);

    Simulate(2.0f);

    EXPECT_THAT(body->GetPosition(), VectorNear(Vector3f(0.3f, 0.4f, 0.05f), 2e-3f));
    EXPECT_LT(body->GetVelocity().Length(), 1e-3f);
    // the ground carries the box's weight
    Vector3f force;
    for (const auto& contact : scene->GetContacts(*collider))
    {
        force += contact.force;
        EXPECT_NEAR(0.0f, contact.position.z(), 2e-3f);
    }
    EXPECT_THAT(force, VectorNear(Vector3f(0, 0, 2.0f * 9.81f), 0.05f));
}

// The top spans z from 0 to 0.5. The 0.1 box comes to rest with its centre at 0.5 + 0.05 = 0.55.
TEST_F(SceneGraphTest, ColliderWithoutABodyIsAStaticObstacle)
{
    AddGround();
    auto table = AddTransform("table", Vector3f(0, 0, 0.25f));
    Add<BoxCollider>("oxygen/BoxCollider", "top", table)->SetBoxLengths(Vector3f(1, 1, 0.5f));
    auto body = AddBox("box", Vector3f(0, 0, 1), Vector3f(0.1f, 0.1f, 0.1f), 1.0f);

    Simulate(2.0f);

    EXPECT_NEAR(0.55f, body->GetPosition().z(), 2e-3f);
}

// Each pair overlaps by 0.05 in x. The pair inside the Space keeps that gap because its members do
// not collide. The free pair is pushed apart to more than 0.08.
TEST_F(SceneGraphTest, CollidersInOneSpaceDoNotCollideWithEachOther)
{
    AddGround();
    auto space = Add<oxygen::Space>("oxygen/Space", "group", scene);
    // two boxes overlapping by half their width, side by side
    auto grouped1 = AddBox("a", Vector3f(0, 0, 0.05f), Vector3f(0.1f, 0.1f, 0.1f), 1.0f, space);
    auto grouped2 = AddBox("b", Vector3f(0.05f, 0, 0.05f), Vector3f(0.1f, 0.1f, 0.1f), 1.0f, space);
    auto free1 = AddBox("c", Vector3f(0, 1, 0.05f), Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    auto free2 = AddBox("d", Vector3f(0.05f, 1, 0.05f), Vector3f(0.1f, 0.1f, 0.1f), 1.0f);

    Simulate(0.5f);

    EXPECT_NEAR(0.05f, grouped2->GetPosition().x() - grouped1->GetPosition().x(), 1e-3f);
    EXPECT_GT(free2->GetPosition().x() - free1->GetPosition().x(), 0.08f);
    // the grouped boxes still stand on the ground
    EXPECT_NEAR(0.05f, grouped1->GetPosition().z(), 2e-3f);
}

// The box is 100 up with no ground, so nothing touches it during the second. Its x velocity decays
// as exp(-(1/2) * 1), about 0.607.
TEST_F(SceneGraphTest, LinearDragSlowsABodyDown)
{
    auto body = AddBox("box", Vector3f(0, 0, 100), Vector3f(0.1f, 0.1f, 0.1f), 2.0f);
    body->SetLinearDrag(1.0f);
    body->SetVelocity(Vector3f(1, 0, 0));

    Simulate(1.0f);

    // dv/dt = -(drag / mass) v
    EXPECT_NEAR(std::exp(-0.5f), body->GetVelocity().x(), 0.01f);
}

// Deletes one jointed body and then the whole subtree while stepping between each change.
// Afterwards the joint and the remaining body hold no physics objects, and the position reads as
// zero.
TEST_F(SceneGraphTest, RemovingPartsDuringTheSimulationIsSafe)
{
    AddGround();
    auto robot = AddTransform("robot", Vector3f(0, 0, 0.2f));
    auto space = Add<oxygen::Space>("oxygen/Space", "space", robot);
    auto upper = AddBox("upper", Vector3f(0, 0, 0.1f), Vector3f(0.1f, 0.1f, 0.1f), 1.0f, space);
    auto lower = AddBox("lower", Vector3f(0, 0, -0.1f), Vector3f(0.1f, 0.1f, 0.1f), 1.0f, space);
    auto joint = Add<HingeJoint>("oxygen/HingeJoint", "joint", Get<Transform>("/usr/scene/robot/space/lower"));
    ASSERT_TRUE(joint->Attach(lower, upper));
    Simulate(0.2f);

    EXPECT_TRUE(core->Delete("/usr/scene/robot/space/upper"));
    Simulate(0.2f);
    EXPECT_TRUE(core->Delete("/usr/scene/robot"));
    Simulate(0.2f);

    EXPECT_EQ(nullptr, joint->GetODEJoint());
    EXPECT_EQ(nullptr, lower->GetODEBody());
    EXPECT_EQ(Vector3f(), lower->GetPosition());
}

// A single simulation cycle must step a second scene installed elsewhere. One step of 0.02 s under
// gravity gives a z velocity of -9.81 * 0.02 = -0.1962.
TEST_F(SceneGraphTest, SceneStepsWithTheSimulationLoop)
{
    auto simulation = std::make_shared<oxygen::SimulationServer>();
    core->Install(simulation, "/sys/server/simulation");
    auto second = std::dynamic_pointer_cast<oxygen::Scene>(core->New("oxygen/Scene"));
    core->Install(second, "/usr/scene2");
    auto part = std::dynamic_pointer_cast<Transform>(core->New("oxygen/Transform"));
    core->Install(part, "part", second);
    auto body = Add<Body>("oxygen/Body", "body", part);

    simulation->Cycle();

    EXPECT_NEAR(-9.81f * 0.02f, body->GetVelocity().z(), 1e-4f);
    // an unlinked scene no longer takes part
    core->Delete("/usr/scene2");
    simulation->Cycle();
}

class HingeJointTest : public SceneGraphTest
{
protected:
    /** Two unit boxes above each other, without gravity, to be joined at the
     *  point between them; the upper one is so heavy that it stays put. */
    void SetUp() override
    {
        // Gravity is switched off directly on the scene's ODE world.
        dWorldSetGravity(scene->GetWorld(), 0, 0, 0);
        // Two unit boxes at z 10.5 and 9.5 touch at z 10. With a mass of 1e6 the upper box hardly
        // moves under joint forces.
        upper = AddBox("upper", Vector3f(1, 2, 10.5f), Vector3f(1, 1, 1), 1e6f);
        lower = AddBox("lower", Vector3f(1, 2, 9.5f), Vector3f(1, 1, 1), 1.0f);
        // The joint node sits below the lower box's Transform, so anchors are given in that box's
        // frame.
        joint = Add<HingeJoint>("oxygen/HingeJoint", "joint", Get<Transform>("/usr/scene/lower"));
    }

    std::shared_ptr<Body> upper;
    std::shared_ptr<Body> lower;
    std::shared_ptr<HingeJoint> joint;
};

// The anchor (0,0,0.5) in the lower box's frame lies at (1,2,9.5+0.5) = (1,2,10) in the world.
// Read back for either body, it is given in the joint node's frame.
TEST_F(HingeJointTest, AnchorIsGivenAndReadInTheFrameOfTheJointNode)
{
    EXPECT_FALSE(joint->SetAnchor(Vector3f(0, 0, 0.5f))) << "not attached yet";
    ASSERT_TRUE(joint->Attach(lower, upper));
    ASSERT_TRUE(joint->SetAnchor(Vector3f(0, 0, 0.5f)));
    ASSERT_TRUE(joint->SetAxis(Vector3f(1, 0, 0)));

    EXPECT_THAT(joint->GetWorldAnchor(Joint::BI_FIRST), VectorNear(Vector3f(1, 2, 10), 1e-6f));
    EXPECT_THAT(joint->GetAnchor(Joint::BI_FIRST), VectorNear(Vector3f(0, 0, 0.5f), 1e-6f));
    EXPECT_THAT(joint->GetAnchor(Joint::BI_SECOND), VectorNear(Vector3f(0, 0, 0.5f), 1e-6f));
    EXPECT_EQ(upper, joint->GetBody(Joint::BI_SECOND));
}

// At 1 rad/s for 0.5 s the angle reaches 0.5. The lower box's centre, 0.5 below the anchor, swings
// to y = 2 + 0.5 sin 0.5, about 2.24.
TEST_F(HingeJointTest, MotorTurnsTheFirstBodyByTheRightHandRule)
{
    ASSERT_TRUE(joint->Attach(lower, upper));
    ASSERT_TRUE(joint->SetAnchor(Vector3f(0, 0, 0.5f)));
    ASSERT_TRUE(joint->SetAxis(Vector3f(1, 0, 0)));
    joint->SetMaxMotorForce(100);
    joint->SetMotorVelocity(1.0f);
    EXPECT_FLOAT_EQ(1.0f, joint->GetMotorVelocity());
    EXPECT_FLOAT_EQ(100.0f, joint->GetMaxMotorForce());

    Simulate(0.5f);

    EXPECT_NEAR(0.5f, joint->GetAngle(), 0.01f);
    EXPECT_NEAR(1.0f, joint->GetRate(), 0.01f);
    // turning about +x swings the hanging box towards +y
    EXPECT_GT(lower->GetPosition().y(), 2.2f);
}

// Without the stops the motor would turn 1 rad in each second. The angle instead rests at the high
// stop of 0.2, then, driven the other way, at the low stop of -0.3.
TEST_F(HingeJointTest, StopsLimitTheAngle)
{
    ASSERT_TRUE(joint->Attach(lower, upper));
    ASSERT_TRUE(joint->SetAnchor(Vector3f(0, 0, 0.5f)));
    ASSERT_TRUE(joint->SetAxis(Vector3f(0, 1, 0)));
    joint->SetLowStop(-0.3f);
    joint->SetHighStop(0.2f);
    EXPECT_FLOAT_EQ(-0.3f, joint->GetLowStop());
    EXPECT_FLOAT_EQ(0.2f, joint->GetHighStop());
    joint->SetMaxMotorForce(100);

    joint->SetMotorVelocity(1.0f);
    Simulate(1.0f);
    EXPECT_NEAR(0.2f, joint->GetAngle(), 0.02f);

    joint->SetMotorVelocity(-1.0f);
    Simulate(1.0f);
    EXPECT_NEAR(-0.3f, joint->GetAngle(), 0.02f);
}

} // namespace
