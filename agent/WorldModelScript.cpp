// The world model's script functions. Each answers a float; -1000 marks a wrong
// number of arguments, an argument that is not an int, or one out of range.

#include "agent/WorldModel.h"

#include <array>

using zeitgeist::Object;
using zeitgeist::ParameterList;
using zeitgeist::ScriptValue;

namespace
{

// Every function here is registered on the WorldModel class, so obj is taken to be a WorldModel;
// the static cast checks nothing.
WorldModel& Self(Object* obj)
{
    return *static_cast<WorldModel*>(obj);
}

/** The arguments, when there are exactly N and each is an int. */
template <std::size_t N> bool ReadInts(const ParameterList& in, std::array<int, N>& out)
{
    // The count is checked before any value is read, so too many arguments fail as surely as too
    // few: getRobotPartPos given three ints answers -1000.
    if (in.GetSize() != N)
    {
        return false;
    }
    auto iter = in.begin();
    // Each slot of out is filled from the next argument in order; the first one that AdvanceValue
    // cannot read as an int ends the call with false.
    for (int& value : out)
    {
        if (!in.AdvanceValue(iter, value))
        {
            return false;
        }
    }
    return true;
}

// Both ends are included: InRange(2, 0, 2) is true.
bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

// A component index picks x, y or z of a three-part vector; anything outside 0 to 2 is rejected
// before indexing.
bool IsComponent(int c)
{
    return InRange(c, 0, 2);
}

/** The component named by the one argument of a vector that get reads from the world model. */
template <class Get> ScriptValue ComponentOf(Object* obj, const ParameterList& in, Get get)
{
    std::array<int, 1> args{};
    // The vector is fetched only after the index passes, so get never runs for a call that answers
    // -1000.
    if (!ReadInts(in, args) || !IsComponent(args[0]))
    {
        return WorldModel::kBadValue;
    }
    return get(Self(obj))[args[0]];
}

// The time getters ignore their arguments, so extra ones still give the time rather than -1000.
ScriptValue getSimTime(Object* obj, const ParameterList&)
{
    return Self(obj).GetSimTime();
}

ScriptValue getMatchTime(Object* obj, const ParameterList&)
{
    return Self(obj).GetMatchTime();
}

ScriptValue getHJointAngle(Object* obj, const ParameterList& in)
{
    std::array<int, 1> args{};
    // Only the argument count and type are checked here; the joint id goes to GetHJoint as given.
    if (!ReadInts(in, args))
    {
        return WorldModel::kBadValue;
    }
    return Self(obj).GetHJoint(args[0]).angle;
}

ScriptValue getRobotPartPos(Object* obj, const ParameterList& in)
{
    std::array<int, 2> args{};
    // The part is checked before the component, and each check runs only if the ones before it
    // passed, so the array index is reached only with valid values.
    if (!ReadInts(in, args) || !IsRobotPart(args[0]) || !IsComponent(args[1]))
    {
        return WorldModel::kBadValue;
    }
    return Self(obj).GetRobotPartPos(args[0])[args[1]];
}

ScriptValue getRobotPartMatrix(Object* obj, const ParameterList& in)
{
    std::array<int, 3> args{};
    if (!ReadInts(in, args))
    {
        return WorldModel::kBadValue;
    }
    // All three ints go to GetRobotPartMatrixElement as read, with no range check here.
    return Self(obj).GetRobotPartMatrixElement(args[0], args[1], args[2]);
}

ScriptValue getRobotPartRotation(Object* obj, const ParameterList& in)
{
    std::array<int, 2> args{};
    if (!ReadInts(in, args) || !IsRobotPart(args[0]))
    {
        return WorldModel::kBadValue;
    }
    return Self(obj).GetRobotPartRotation(args[0], args[1]);
}

ScriptValue getBallPos(Object* obj, const ParameterList& in)
{
    // The component comes first and the history entry second, the reverse of how getRobotPartPos
    // orders part and component.
    std::array<int, 2> args{};
    if (!ReadInts(in, args) || !IsComponent(args[0]))
    {
        return WorldModel::kBadValue;
    }
    // a negative entry is as missing as one past the end
    const unsigned entry = args[1] < 0 ? ~0u : static_cast<unsigned>(args[1]);
    return Self(obj).GetBallPos(entry)[args[0]];
}

ScriptValue getBallVel(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetBallVel(); });
}

ScriptValue getGyroAngularVel(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetGyroAngularVel(); });
}

ScriptValue getBreakGoalPoint(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetBreakGoalPoint(); });
}

ScriptValue getMyPos(Object* obj, const ParameterList& in)
{
    std::array<int, 1> args{};
    // Only 0 and 1 pass, so asking for component 2 answers -1000.
    if (!ReadInts(in, args) || !InRange(args[0], 0, 1))
    {
        return WorldModel::kBadValue;
    }
    return Self(obj).GetMyPos()[args[0]];
}

ScriptValue getTeammatePos(Object* obj, const ParameterList& in)
{
    std::array<int, 2> args{};
    // The list is read before the arguments so the upper bound follows its current size; with
    // three tracked teammates the uniform number must lie in 1 to 3, and an empty list rejects
    // every call.
    const auto& teammates = Self(obj).GetTeammatePositions();
    if (!ReadInts(in, args) || !InRange(args[0], 1, static_cast<int>(teammates.size())) ||
        !IsComponent(args[1]))
    {
        return WorldModel::kBadValue;
    }
    // Uniform numbers count from 1: uniform 2 reads teammates[1].
    return teammates[args[0] - 1][args[1]];
}

ScriptValue getLFForce(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetLFForce(); });
}

ScriptValue getRFForce(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetRFForce(); });
}

ScriptValue getLFCenter(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetLFCenter(); });
}

ScriptValue getRFCenter(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetRFCenter(); });
}

ScriptValue getLFCenterWorld(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetLFCenterWorld(); });
}

ScriptValue getRFCenterWorld(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetRFCenterWorld(); });
}
} // namespace

// Each function is exposed to scripts under the same name it has here, on top of the zeitgeist
// Leaf base class.
void Class_WorldModel::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("getSimTime", &getSimTime);
    AddFunction("getMatchTime", &getMatchTime);
    AddFunction("getHJointAngle", &getHJointAngle);
    AddFunction("getRobotPartPos", &getRobotPartPos);
    AddFunction("getRobotPartMatrix", &getRobotPartMatrix);
    AddFunction("getRobotPartRotation", &getRobotPartRotation);
    AddFunction("getBallPos", &getBallPos);
    AddFunction("getBallVel", &getBallVel);
    AddFunction("getGyroAngularVel", &getGyroAngularVel);
    AddFunction("getBreakGoalPoint", &getBreakGoalPoint);
    AddFunction("getMyPos", &getMyPos);
    AddFunction("getTeammatePos", &getTeammatePos);
    AddFunction("getLFForce", &getLFForce);
    AddFunction("getRFForce", &getRFForce);
    AddFunction("getLFCenter", &getLFCenter);
    AddFunction("getRFCenter", &getRFCenter);
    AddFunction("getLFCenterWorld", &getLFCenterWorld);
    AddFunction("getRFCenterWorld", &getRFCenterWorld);
}
