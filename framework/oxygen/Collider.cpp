/*
 * Keeps a collider's ODE geometry in step with the scene tree. Linking creates the geometry in the
 * enclosing space through the subclass's CreateGeom, and unlinking or destruction frees it.
 * UpdatePlacement either ties the geometry to the parent Transform's body or sets it to the
 * Transform's pose. The script setters accept bounce and soft ERP only from 0 to 1 and return
 * false otherwise.
 */
#include "oxygen/Collider.h"

#include "oxygen/Body.h"
#include "oxygen/OdeConvert.h"
#include "oxygen/Space.h"
#include "oxygen/Transform.h"
#include "zeitgeist/LogServer.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setBounce(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float bounce;
    if (!in.ReadExactly(bounce) || bounce < 0.0f || bounce > 1.0f)
    {
        return false;
    }
    static_cast<Collider*>(obj)->SetBounce(bounce);
    return true;
}

zeitgeist::ScriptValue setSoftERP(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float erp;
    if (!in.ReadExactly(erp) || erp < 0.0f || erp > 1.0f)
    {
        return false;
    }
    static_cast<Collider*>(obj)->SetSoftERP(erp);
    return true;
}
} // namespace

void Class_Collider::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("setBounce", &setBounce);
    AddFunction("setSoftERP", &setSoftERP);
}

Collider::~Collider()
{
    DestroyGeom();
}

void Collider::OnLink()
{
    dSpaceID space = Space::FindEnclosingSpace(*this);
    if (space == nullptr)
    {
        GetLog().Error() << "(Collider) ERROR: '" << GetName() << "' is not below a scene\n";
        return;
    }
    mGeom = CreateGeom(space);
    // Stores this collider as the geom's user data, so code that holds only the geom can reach its
    // collider.
    dGeomSetData(mGeom, this);
    // Placement needs the geom, so it runs only after the geom has been created.
    UpdatePlacement();
}

void Collider::OnUnlink()
{
    DestroyGeom();
}

void Collider::DestroyGeom()
{
    if (mGeom != nullptr)
    {
        dGeomDestroy(mGeom);
        mGeom = nullptr;
    }
}

std::shared_ptr<Body> Collider::GetBody() const
{
    auto transform = std::dynamic_pointer_cast<Transform>(GetParent());
    return transform ? transform->GetBody() : nullptr;
}

salt::Matrix Collider::GetWorldTransform() const
{
    // A plane has no position or rotation in ODE, so it reads as the identity, as does a collider
    // with no geom yet.
    if (mGeom == nullptr || !IsPlaceable())
    {
        return salt::Matrix();
    }
    salt::Matrix pose = ToRotation(dGeomGetRotation(mGeom));
    pose.SetPos(ToVector(dGeomGetPosition(mGeom)));
    return pose;
}

void Collider::UpdatePlacement()
{
    if (mGeom == nullptr || !IsPlaceable())
    {
        return;
    }
    auto body = GetBody();
    // A body that has not made its ODE body yet falls through to the static case below.
    if (body && body->GetODEBody())
    {
        dGeomSetBody(mGeom, body->GetODEBody());
        return;
    }
    // Detaches the geom from any body first, because setting the pose of a geom that is bound to a
    // body would move that body.
    dGeomSetBody(mGeom, nullptr);
    const salt::Matrix pose = Transform::GetParentFrame(*this);
    dMatrix3 r;
    FromRotation(pose, r);
    dGeomSetRotation(mGeom, r);
    dGeomSetPosition(mGeom, pose.Pos().x(), pose.Pos().y(), pose.Pos().z());
}

} // namespace oxygen
