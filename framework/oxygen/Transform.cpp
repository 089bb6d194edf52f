/*
 * Keeps a node's local matrix and derives its world frame from the nearest Transform ancestor;
 * when a Body is a direct child, the body's world pose decides and the local frame is derived back
 * from it. Setting the local frame pushes the new world frame to child bodies and asks child
 * colliders to update their placement.
 */
#include "oxygen/Transform.h"

#include "oxygen/Body.h"
#include "oxygen/Collider.h"
#include "oxygen/FindAncestor.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setLocalPos(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    salt::Vector3f pos;
    if (!in.ReadExactly(pos.x(), pos.y(), pos.z()))
    {
        return false;
    }
    static_cast<Transform*>(obj)->SetLocalPos(pos);
    return true;
}
} // namespace

void Class_Transform::DefineClass()
{
    AddBaseClass("zeitgeist/Node");
    AddFunction("setLocalPos", &setLocalPos);
}

void Transform::SetLocalTransform(const salt::Matrix& local)
{
    mLocal = local;
    // Read after mLocal is stored, so child bodies receive the new frame.
    const salt::Matrix world = GetHierarchyTransform();
    for (const auto& child : GetChildren())
    {
        if (auto body = std::dynamic_pointer_cast<Body>(child))
        {
            body->SetWorldTransform(world);
        }
        else if (auto collider = std::dynamic_pointer_cast<Collider>(child))
        {
            collider->UpdatePlacement();
        }
    }
}

void Transform::SetLocalPos(const salt::Vector3f& pos)
{
    salt::Matrix local = mLocal;
    local.SetPos(pos);
    SetLocalTransform(local);
}

salt::Matrix Transform::GetLocalTransform() const
{
    if (auto body = GetBody())
    {
        // Solves parent * local = bodyWorld for local, inverting the parent frame as a rigid
        // transform.
        return GetParentFrame(*this).RigidInverse() * body->GetWorldTransform();
    }
    return mLocal;
}

salt::Matrix Transform::GetWorldTransform() const
{
    if (auto body = GetBody())
    {
        return body->GetWorldTransform();
    }
    return GetHierarchyTransform();
}

salt::Matrix Transform::GetHierarchyTransform() const
{
    return GetParentFrame(*this) * mLocal;
}

std::shared_ptr<Body> Transform::GetBody() const
{
    return FindChildOfType<Body>();
}

salt::Matrix Transform::GetParentFrame(const zeitgeist::Leaf& leaf)
{
    auto parent = FindAncestor<Transform>(leaf);
    // The parent's world frame follows its own body if it has one, so the lookup recurses upward.
    return parent ? parent->GetWorldTransform() : salt::Matrix();
}

} // namespace oxygen
