#ifndef OXYGEN_CONTACTSURFACE_H
#define OXYGEN_CONTACTSURFACE_H

#include <algorithm>
#include <limits>

namespace oxygen
{

/** How a collider's contacts behave. The defaults are the field's: no bounce,
 *  soft ERP 0.6, soft CFM 1e-4, force-dependent slip 5e-3, unlimited friction.
 *  The robot's colliders lower the ERP (see the robot's scene file). */
struct ContactSurface
{
    float friction = std::numeric_limits<float>::infinity();
    float bounce = 0.0f;
    float softERP = 0.6f;
    float softCFM = 1e-4f;
    float slip = 5e-3f;

    /** The surface of a contact between two colliders: the lower friction and
     *  ERP, the higher bounce, CFM and slip. */
    static ContactSurface Combine(const ContactSurface& a, const ContactSurface& b)
    {
        ContactSurface s;
        s.friction = std::min(a.friction, b.friction);
        s.bounce = std::max(a.bounce, b.bounce);
        s.softERP = std::min(a.softERP, b.softERP);
        s.softCFM = std::max(a.softCFM, b.softCFM);
        s.slip = std::max(a.slip, b.slip);
        return s;
    }
};

} // namespace oxygen

#endif
