#include "agent/OppModel.h"

#include "agent/worldmodel/WorldModel.h"
#include "utils/AgentPath.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "utils/RequiredLink.h"
#include "zeitgeist/LogServer.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Farther than any two points of the field. */
constexpr float kNoDistance = 1000.0f;
/** Beyond this distance from the goal the kick aims level with the ball. */
constexpr float kLongShotDistance = 8.0f;
// Across the goal, written for a goal 1.4 m wide and carried to the goal in play by
// the field scale:
/** A goalkeeper closer than this to the goal's centre line covers both corners alike. */
constexpr float kCentredGoalie = 0.3f;
/** The aim's offset from the goal's centre, inside the posts. */
constexpr float kCornerAim = 0.35f;
/** A ball this little below the centre line already counts as on the negative side. */
constexpr float kBallSideMargin = -0.03f;
/** The opponents gather on the negative side only when their y sum is below this. */
constexpr float kNegativeSideSum = -0.1f;
/** The lanes of the side kicks start this far beside the ball and run this long. */
constexpr float kLaneOffset = 1.3f;
constexpr float kLaneLength = 3.0f;
/** An opponent this close to a lane blocks it. */
constexpr float kLaneTolerance = 0.4f;
/** Beyond this |y| the ball is near a touch line and the kick goes toward the middle;
 *  written for a 12 x 8 field and carried to the field in play by its scale. */
constexpr float kNearTouchLine = 2.7f;
/** Where an unseen opponent is put for the lane test: nowhere near any lane. */
const salt::Vector2f kFarAway(-15.0f, -15.0f);
constexpr double kDegToRad = 0.017453292519943295;
constexpr int kSideKickUp = 2;
constexpr int kSideKickDown = -2;
constexpr unsigned kTrackedPlayers = 3;

salt::Vector3f EntryOrUnseen(const std::vector<salt::Vector3f>& list, unsigned i)
{
    return i < list.size() ? list[i] : kUnseenPlayer;
}
} // namespace

void OppModel::OnLink()
{
    mWM = FindSibling<WorldModel>(*this, WorldModelNodeName);
    if (!mWM)
    {
        GetLog().Error() << "(OppModel) Get WorldModel failed!\n";
    }
}

void OppModel::OnUnlink()
{
    mWM.reset();
}

const WorldModel& OppModel::WM() const
{
    REQUIRE_LINK(mWM);
    return *mWM;
}

bool OppModel::HasPlayerLists() const
{
    return !WM().GetOpponentPositions().empty();
}

salt::Vector3f OppModel::Opponent(unsigned k) const
{
    return EntryOrUnseen(WM().GetOpponentPositions(), k);
}

salt::Vector3f OppModel::GetOppNearestTo(const salt::Vector2f& point) const
{
    salt::Vector3f nearest = kUnseenPlayer;
    float best = kNoDistance;
    for (unsigned k = 0; k < kTrackedPlayers; ++k)
    {
        const salt::Vector3f opponent = Opponent(k);
        if (!IsSeenPlayer(opponent))
        {
            continue;
        }
        const float distance = (XYOf(opponent) - point).Length();
        if (distance < best)
        {
            nearest = opponent;
            best = distance;
        }
    }
    return nearest;
}

salt::Vector3f OppModel::GetOppNearBall() const
{
    return GetOppNearestTo(XYOf(WM().GetBallPos(0)));
}

salt::Vector3f OppModel::GetOppGoaliePos() const
{
    return GetOppNearestTo(WM().GetOppGoalCenter());
}

salt::Vector3f OppModel::GetOppForwardPos() const
{
    const salt::Vector3f first = Opponent(0);
    const salt::Vector3f second = Opponent(1);
    // advanced means nearer to our goal
    const bool firstAhead = WM().GetTeamIndex() == TI_RIGHT ? first.x() > second.x() : first.x() < second.x();
    return firstAhead ? first : second;
}

bool OppModel::OppOnPositiveSide() const
{
    float sum = 0.0f;
    for (unsigned k = 0; k < kTrackedPlayers; ++k)
    {
        sum += Opponent(k).y();
    }
    return sum >= kNegativeSideSum;
}

void OppModel::TeammateDistances(float (&distances)[3]) const
{
    const salt::Vector2f stop = WM().GetBallStopPos();
    for (unsigned i = 0; i < kTrackedPlayers; ++i)
    {
        distances[i] = (XYOf(EntryOrUnseen(WM().GetTeammatePositions(), i)) - stop).Length();
    }
}

salt::Vector2f OppModel::TeammateAtDistance(float distance, const float (&distances)[3]) const
{
    const unsigned i = static_cast<unsigned>(std::find(distances, distances + kTrackedPlayers, distance) - distances);
    return XYOf(EntryOrUnseen(WM().GetTeammatePositions(), i));
}

salt::Vector2f OppModel::GetNearestTeammatePos() const
{
    float d[3];
    TeammateDistances(d);
    return TeammateAtDistance(std::min({d[0], d[1], d[2]}), d);
}

salt::Vector2f OppModel::GetFarthestTeammatePos() const
{
    float d[3];
    TeammateDistances(d);
    return TeammateAtDistance(std::max({d[0], d[1], d[2]}), d);
}

salt::Vector2f OppModel::GetMiddleTeammatePos() const
{
    // the second of the first two unless teammate 3 is nearer than both of them
    float d[3];
    TeammateDistances(d);
    return TeammateAtDistance(std::min(std::max(d[0], d[1]), d[2]), d);
}

salt::Vector2f OppModel::GetKickTarget() const
{
    const salt::Vector2f goal = WM().GetOppGoalCenter();
    const salt::Vector2f ball = XYOf(WM().GetBallPos(0));
    if ((ball - goal).Length() > kLongShotDistance)
    {
        return salt::Vector2f(goal.x(), ball.y());
    }
    const salt::Vector3f goalie = GetOppGoaliePos();
    const FieldScale& field = WM().GetFieldScale();
    const float corner = field.ByGoal(kCornerAim);
    float y = 0.0f;
    if (!IsSeenPlayer(goalie) || std::fabs(goalie.y()) < field.ByGoal(kCentredGoalie))
    {
        // no goalkeeper to avoid: aim at the corner on the ball's side
        y = ball.y() < kBallSideMargin ? -corner : corner;
    }
    else
    {
        y = goalie.y() > 0.0f ? -corner : corner;
    }
    return salt::Vector2f(goal.x(), y);
}

int OppModel::ChooseFreeHeading(float heading) const
{
    const salt::Vector2f stop = WM().GetBallStopPos();
    const float nearTouchLine = WM().GetFieldScale().Y(kNearTouchLine);
    if (stop.y() > nearTouchLine)
    {
        return kSideKickDown;
    }
    if (stop.y() < -nearTouchLine)
    {
        return kSideKickUp;
    }
    const double angle = WM().AdjustAngleBySide(heading) * kDegToRad;
    const salt::Vector2f along = salt::Vector2f(static_cast<float>(std::cos(angle)),
                                                static_cast<float>(std::sin(angle))) * kLaneLength;
    const salt::Vector2f upStart(stop.x(), stop.y() + kLaneOffset);
    const salt::Vector2f downStart(stop.x(), stop.y() - kLaneOffset);
    bool upFree = true;
    bool downFree = true;
    for (unsigned k = 0; k < kTrackedPlayers; ++k)
    {
        const salt::Vector3f opponent = Opponent(k);
        const salt::Vector2f point = IsSeenPlayer(opponent) ? XYOf(opponent) : kFarAway;
        upFree = upFree && !IsNearSegment(point, upStart, upStart + along, kLaneTolerance);
        downFree = downFree && !IsNearSegment(point, downStart, downStart + along, kLaneTolerance);
    }
    if (upFree != downFree)
    {
        return upFree ? kSideKickUp : kSideKickDown;
    }
    return stop.y() > 0.0f ? kSideKickDown : kSideKickUp;
}

// Script functions: one int argument, the component (0 x, 1 y, 2 z); -1000 for a
// wrong argument or before the world model has built its lists.
namespace
{
template <class Estimate> zeitgeist::ScriptValue ComponentOf(zeitgeist::Object* obj,
                                                             const zeitgeist::ParameterList& in, Estimate estimate)
{
    const OppModel& model = *static_cast<OppModel*>(obj);
    int component = 0;
    if (!in.ReadExactly(component) || component < 0 || component > 2 || !model.HasPlayerLists())
    {
        return WorldModel::kBadValue;
    }
    return (model.*estimate)()[component];
}

zeitgeist::ScriptValue getOppForwardPos(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    return ComponentOf(obj, in, &OppModel::GetOppForwardPos);
}

zeitgeist::ScriptValue getOppGoaliePos(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    return ComponentOf(obj, in, &OppModel::GetOppGoaliePos);
}

zeitgeist::ScriptValue getOppNearBall(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    return ComponentOf(obj, in, &OppModel::GetOppNearBall);
}
} // namespace

void Class_OppModel::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("getOppForwardPos", &getOppForwardPos);
    AddFunction("getOppGoaliePos", &getOppGoaliePos);
    AddFunction("getOppNearBall", &getOppNearBall);
}
