#ifndef SKILL_WALKTOPARAM_H
#define SKILL_WALKTOPARAM_H

/** What "walkto" is asked to do; carried to WalkTo inside the action parameter. */
struct WalkToParam
{
    /** Target x and y in the field frame, metres. */
    float x = 0.0f;
    float y = 0.0f;
    /** Final heading in the field frame, degrees. */
    float heading = 0.0f;
    /** 0 stop at the target; 1 keep approaching; 2 keep approaching and line the ball up for dribbling. */
    int mode = 0;
};

#endif
