#ifndef SKILL_JOINTTARGET_H
#define SKILL_JOINTTARGET_H

/** One entry of a skill's pose: drive the joint (JointId) toward target
 *  degrees, its error limited to maxVel degrees. */
struct JointTarget
{
    int joint;
    float target;
    float maxVel;
};

#endif
