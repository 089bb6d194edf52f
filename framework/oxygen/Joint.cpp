/*
 * Gives each joint node an ODE joint and script functions to set it up. OnLink creates the joint
 * through the subclass's CreateJoint in the enclosing scene's world, and OnUnlink and the
 * destructor destroy it. The script functions resolve body paths relative to the node and forward
 * numbers to SetParameter.
 */
#include "oxygen/Joint.h"

#include "oxygen/Body.h"
#include "oxygen/FindAncestor.h"
#include "oxygen/Scene.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

namespace oxygen
{

namespace
{
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

/** The body at a path relative to the joint node. */
std::shared_ptr<Body> BodyAt(Joint& joint, const std::string& path)
{
    auto core = joint.GetCore();
    // Resolves path through the core, starting from the joint's own leaf. A missing core or a node
    // that is not a Body both give nullptr.
    return core ? std::dynamic_pointer_cast<Body>(core->Get(path, joint.GetSelfLeaf())) : nullptr;
}

zeitgeist::ScriptValue attach(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    auto* joint = static_cast<Joint*>(obj);
    std::string path1;
    std::string path2;
    if (!in.ReadExactly(path1, path2))
    {
        return false;
    }
    auto body1 = BodyAt(*joint, path1);
    auto body2 = BodyAt(*joint, path2);
    if (!body1 || !body2)
    {
        // Names the first path that failed, so when both are missing only path1 is reported.
        joint->GetLog().Error() << "(Joint) ERROR: no body at '" << (body1 ? path2 : path1) << "'\n";
        return false;
    }
    return joint->Attach(body1, body2);
}

// There is one function per ODE parameter, fixed at compile time, so DefineClass registers each
// setter without a lookup table.
template <int Parameter> zeitgeist::ScriptValue setParameter(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float value;
    if (!in.ReadExactly(value))
    {
        return false;
    }
    static_cast<Joint*>(obj)->SetParameter(Parameter, value);
    return true;
}

template <int Parameter>
zeitgeist::ScriptValue setAngleDeg(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float degrees;
    if (!in.ReadExactly(degrees))
    {
        return false;
    }
    // For example, 90 degrees becomes about 1.5708 radians, the unit ODE's stops use.
    static_cast<Joint*>(obj)->SetParameter(Parameter, degrees * kDegToRad);
    return true;
}
} // namespace

void Class_Joint::DefineClass()
{
    AddBaseClass("zeitgeist/Node");
    AddFunction("attach", &attach);
    AddFunction("setLowStopDeg", &setAngleDeg<dParamLoStop>);
    AddFunction("setHighStopDeg", &setAngleDeg<dParamHiStop>);
    AddFunction("setMaxMotorForce", &setParameter<dParamFMax>);
    AddFunction("setCFM", &setParameter<dParamCFM>);
    AddFunction("setStopCFM", &setParameter<dParamStopCFM>);
    AddFunction("setStopERP", &setParameter<dParamStopERP>);
    AddFunction("setFudgeFactor", &setParameter<dParamFudgeFactor>);
    AddFunction("setStopBounce", &setParameter<dParamBounce>);
}

Joint::~Joint()
{
    // Frees the ODE joint even when the node is destroyed without being unlinked first.
    DestroyJoint();
}

void Joint::OnLink()
{
    auto scene = FindAncestor<Scene>(*this);
    if (!scene)
    {
        // Without a scene mJoint stays nullptr, so a later Attach returns false.
        GetLog().Error() << "(Joint) ERROR: '" << GetName() << "' is not below a scene\n";
        return;
    }
    mJoint = CreateJoint(scene->GetWorld());
}

void Joint::OnUnlink()
{
    DestroyJoint();
}

void Joint::DestroyJoint()
{
    if (mJoint != nullptr)
    {
        dJointDestroy(mJoint);
        mJoint = nullptr;
    }
    mAttached = false;
}

bool Joint::Attach(const std::shared_ptr<Body>& body1, const std::shared_ptr<Body>& body2)
{
    if (mJoint == nullptr || !body1 || body1->GetODEBody() == nullptr)
    {
        return false;
    }
    // A null second body passes 0 to ODE, which ties the first body to the static world.
    dJointAttach(mJoint, body1->GetODEBody(), body2 ? body2->GetODEBody() : nullptr);
    mBodies[BI_FIRST] = body1;
    mBodies[BI_SECOND] = body2;
    mAttached = true;
    return true;
}

std::shared_ptr<Body> Joint::GetBody(EBodyIndex index) const
{
    return mBodies[index].lock();
}

} // namespace oxygen
