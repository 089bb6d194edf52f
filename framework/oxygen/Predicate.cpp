/*
 * Reads values out of parameter lists under the perception format's loose rules. FindParameter
 * finds a keyed nested list and leaves an iterator on its first value. The numeric GetValue
 * overloads read at that position through ReadNumber, which accepts stored numbers or text parsed
 * by ParseDecimal, and then narrow the double to the target type.
 */
#include "oxygen/Predicate.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <system_error>
#include <variant>

namespace oxygen
{

using zeitgeist::ParameterList;

namespace
{

/** The leading decimal number of text, or 0 when the text does not start with one.
 *  False for text whose number is not finite or beyond the range of a double. */
bool ParseDecimal(const std::string& text, double& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // A sign of its own is decimal text too, but only one sign.
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-' && first[1] != '+')
    {
        ++first;
    }
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    // Text with no number at its start, such as "abc", reads as 0 and the read succeeds.
    if (result.ec == std::errc::invalid_argument)
    {
        out = 0.0;
        return true;
    }
    // An out-of-range error such as "1e400" fails the read, as does a parsed infinity or NaN.
    if (result.ec != std::errc() || !std::isfinite(value))
    {
        return false;
    }
    out = value;
    return true;
}

/** The number an element holds, from a number or from text. */
bool ReadNumber(const Predicate::Iterator& iter, double& out)
{
    if (iter.AtEnd())
    {
        return false;
    }
    const ParameterList::Value& value = *iter.GetPos();
    if (const auto* text = std::get_if<std::string>(&value))
    {
        return ParseDecimal(*text, out);
    }
    if (const auto* number = std::get_if<int>(&value))
    {
        out = *number;
        return true;
    }
    if (const auto* number = std::get_if<float>(&value))
    {
        if (!std::isfinite(*number))
        {
            return false;
        }
        out = *number;
        return true;
    }
    return false;
}

} // namespace

bool Predicate::FindParameter(const ParameterList& list, Iterator& iter, std::string_view key)
{
    for (auto pos = list.begin(); pos != list.end(); ++pos)
    {
        const ParameterList* nested = list.GetList(pos);
        // Skips plain words and lists holding only a key, so a nested list (speed 3) matches key
        // speed, but (speed) alone does not.
        if (nested == nullptr || nested->GetSize() < 2)
        {
            continue;
        }
        const auto* word = std::get_if<std::string>(&*nested->begin());
        if (word != nullptr && *word == key)
        {
            iter = Iterator(*nested, std::next(nested->begin()));
            return true;
        }
    }
    return false;
}

bool Predicate::GetValue(const Iterator& iter, double& out)
{
    return ReadNumber(iter, out);
}

bool Predicate::GetValue(const Iterator& iter, float& out)
{
    double value = 0.0;
    // A value such as 1e39 parses as a double but exceeds float range, so the read fails.
    if (!ReadNumber(iter, value) || std::fabs(value) > FLT_MAX)
    {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool Predicate::GetValue(const Iterator& iter, int& out)
{
    double value = 0.0;
    if (!ReadNumber(iter, value))
    {
        return false;
    }
    // Truncation is toward zero: "-2.7" gives -2 and "2.7" gives 2.
    const double truncated = std::trunc(value);
    if (truncated < INT_MIN || truncated > INT_MAX)
    {
        return false;
    }
    out = static_cast<int>(truncated);
    return true;
}

bool Predicate::GetValue(const Iterator& iter, std::string& out)
{
    if (iter.AtEnd())
    {
        return false;
    }
    const auto* text = std::get_if<std::string>(&*iter.GetPos());
    if (text == nullptr)
    {
        return false;
    }
    out = *text;
    return true;
}

} // namespace oxygen
