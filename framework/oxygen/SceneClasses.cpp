/*
 * Registers the class objects of the scene graph and physics with the zeitgeist core, all under
 * one directory, so that scripts and the core's New can create a Scene, Transform, Body, Space,
 * joint, collider or field line by class path.
 */
#include "oxygen/SceneClasses.h"

#include "oxygen/Body.h"
#include "oxygen/BoxCollider.h"
#include "oxygen/CapsuleCollider.h"
#include "oxygen/Collider.h"
#include "oxygen/FieldLine.h"
#include "oxygen/HingeJoint.h"
#include "oxygen/Joint.h"
#include "oxygen/PlaneCollider.h"
#include "oxygen/Scene.h"
#include "oxygen/Space.h"
#include "oxygen/SphereCollider.h"
#include "oxygen/Transform.h"
#include "zeitgeist/Core.h"

namespace oxygen
{

namespace
{
// The shared directory of every registration here; the base-class paths used by these classes take
// the same form, as "oxygen/Collider" in SphereCollider.
const std::string kDirectory = "oxygen/";
}

void RegisterSceneClasses(zeitgeist::Core& core)
{
    core.RegisterClassObject(std::make_shared<Class_Transform>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_Scene>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_Body>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_Space>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_Joint>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_HingeJoint>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_Collider>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_BoxCollider>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_SphereCollider>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_CapsuleCollider>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_PlaneCollider>(), kDirectory);
    core.RegisterClassObject(std::make_shared<Class_FieldLine>(), kDirectory);
}

} // namespace oxygen
