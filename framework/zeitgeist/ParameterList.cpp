#include "zeitgeist/ParameterList.h"

namespace zeitgeist
{

ParameterList& ParameterList::AddList()
{
    auto list = std::make_shared<ParameterList>();
    ParameterList& ref = *list;
    mList.emplace_back(std::move(list));
    return ref;
}

const ParameterList* ParameterList::GetList(const_iterator iter) const
{
    if (iter == mList.end())
    {
        return nullptr;
    }
    const auto* list = std::get_if<std::shared_ptr<ParameterList>>(&*iter);
    return list ? list->get() : nullptr;
}

namespace
{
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
