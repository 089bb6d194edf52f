/*
 * Builds nested lists and reads typed values from a ParameterList; each AdvanceValue overload uses
 * one exact-alternative read, and only the float read also accepts an int.
 */
#include "zeitgeist/ParameterList.h"

namespace zeitgeist
{

ParameterList& ParameterList::AddList()
{
    // std::get cannot throw: the element was just built holding a ParameterList.
    return std::get<ParameterList>(mList.emplace_back(ParameterList()));
}

const ParameterList* ParameterList::GetList(const_iterator iter) const
{
    if (iter == mList.end())
    {
        return nullptr;
    }
    return std::get_if<ParameterList>(&*iter);
}

namespace
{
// Matches only the exact variant alternative, so a float or bool element read as int fails.
template <class T> bool AdvanceExact(const ParameterList& list, ParameterList::const_iterator& iter, T& out)
{
    if (iter == list.end())
    {
        return false;
    }
    const T* value = std::get_if<T>(&*iter);
    if (value == nullptr)
    {
        return false;
    }
    out = *value;
    ++iter;
    return true;
}
} // namespace

bool ParameterList::AdvanceValue(const_iterator& iter, bool& out) const
{
    return AdvanceExact(*this, iter, out);
}

bool ParameterList::AdvanceValue(const_iterator& iter, int& out) const
{
    return AdvanceExact(*this, iter, out);
}

bool ParameterList::AdvanceValue(const_iterator& iter, float& out) const
{
    if (iter != end())
    {
        // An int element is converted first, e.g. 3 reads as 3.0f; otherwise the exact float read
        // handles the end and wrong types.
        if (const int* value = std::get_if<int>(&*iter))
        {
            out = static_cast<float>(*value);
            ++iter;
            return true;
        }
    }
    return AdvanceExact(*this, iter, out);
}

bool ParameterList::AdvanceValue(const_iterator& iter, std::string& out) const
{
    return AdvanceExact(*this, iter, out);
}

} // namespace zeitgeist
