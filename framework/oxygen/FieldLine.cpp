/*
 * Stores the two ends of a painted field line. The script gives x and y pairs, which are placed on
 * the ground at z 0.
 */
#include "oxygen/FieldLine.h"

#include "zeitgeist/ParameterList.h"

namespace oxygen
{

namespace
{
zeitgeist::ScriptValue setEnds(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    float x1;
    float y1;
    float x2;
    float y2;
    // Any other number of values, or an unreadable one, changes nothing and returns false.
    if (!in.ReadExactly(x1, y1, x2, y2))
    {
        return false;
    }
    static_cast<FieldLine*>(obj)->SetEnds(salt::Vector3f(x1, y1, 0.0f), salt::Vector3f(x2, y2, 0.0f));
    return true;
}
} // namespace

void Class_FieldLine::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("setEnds", &setEnds);
}

void FieldLine::SetEnds(const salt::Vector3f& begin, const salt::Vector3f& end)
{
    mBegin = begin;
    mEnd = end;
}

} // namespace oxygen
