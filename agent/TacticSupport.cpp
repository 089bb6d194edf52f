// The supporter's decision; a build may put another in its place.

#include "agent/Tactic.h"
#include "agent/TacticRules.h"
#include "agent/WorldModel.h"

using namespace tactic;

namespace
{
/** The supporter stands this far behind the ball. */
constexpr float kSupportBehind = 0.2f;
/** Beyond this |y| the ball is near a touch line and the supporter takes the inner side. */
constexpr float kSupportTouchLine = 2.5f;
} // namespace

TacticDecision Tactic::SupportDecision()
{
    const salt::Vector2f stop = BallStop();
    const bool left = Side() == TI_LEFT;
    const float x = left ? stop.x() - kSupportBehind : stop.x() + kSupportBehind;
    const float heading = left ? 0.0f : kHalfTurn;
    const float up = stop.y() + kBesideBall;
    const float down = stop.y() - kBesideBall;
    float y = up;
    if (stop.y() > kSupportTouchLine)
    {
        y = down;
    }
    else if (stop.y() >= -kSupportTouchLine)
    {
        const salt::Vector2f me = MyPos();
        y = (me - salt::Vector2f(x, up)).Length() > (me - salt::Vector2f(x, down)).Length() ? down : up;
    }
    return Walk(x, y, heading, kWalkStop);
}
