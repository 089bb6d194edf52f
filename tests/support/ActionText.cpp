/*
 * Turns an action name and its std::any parameter into one line of text, testing the parameter's
 * type by pointer any_cast in a fixed order.
 */
#include "support/ActionText.h"

#include "skill/WalkToParam.h"

#include <sstream>

std::string Describe(const std::string& name, const std::any& param)
{
    std::ostringstream text;
    text << name;
    // Pointer any_cast gives null on a type mismatch instead of throwing, so the first branch
    // whose type matches wins.
    if (const auto* walk = std::any_cast<WalkToParam>(&param))
    {
        text << " " << walk->x << " " << walk->y << " " << walk->heading << " " << walk->mode;
    }
    else if (const auto* kick = std::any_cast<int>(&param))
    {
        text << " " << *kick;
    }
    else if (const auto* offset = std::any_cast<float>(&param))
    {
        text << " " << *offset;
    }
    else if (param.has_value())
    {
        text << " (other)";
    }
    return text.str();
}
