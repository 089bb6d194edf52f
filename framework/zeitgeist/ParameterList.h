#ifndef ZEITGEIST_PARAMETERLIST_H
#define ZEITGEIST_PARAMETERLIST_H

#include <string>
#include <variant>
#include <vector>

namespace zeitgeist
{

struct ParameterValue;

/** An ordered list of typed values (bool, int, float, string or a nested list).
 *
 * Script arguments arrive in such a list and are read with the strict typed
 * reads below: a float is not an int, a string is not a number, an int may be
 * read as a float. The looser reading of perception predicates lives with
 * oxygen::Predicate.
 *
 * Nested lists are held by value: a list is one allocation, however deep it
 * sits. A reference to a nested list stays valid until its parent grows.
 */
class ParameterList
{
public:
    using Value = ParameterValue;
    using Vector = std::vector<Value>;
    using const_iterator = Vector::const_iterator;

    void AddValue(bool value);
    void AddValue(int value);
    void AddValue(float value);
    void AddValue(const char* value);
    void AddValue(std::string value);

    /** Appends an empty nested list and returns it for filling. */
    ParameterList& AddList();

    std::size_t GetSize() const { return mList.size(); }
    bool IsEmpty() const { return mList.empty(); }
    void Clear() { mList.clear(); }
    void Reserve(std::size_t n) { mList.reserve(n); }

    const_iterator begin() const { return mList.begin(); }
    const_iterator end() const { return mList.end(); }
    const Value& operator[](std::size_t i) const { return mList[i]; }

    /** The nested list at iter, or nullptr when iter is at the end or on a plain value. */
    const ParameterList* GetList(const_iterator iter) const;

    /** Strict reads: on success the value is stored in out and iter moves on;
     *  on failure (end of list or wrong type) out and iter stay as they were. */
    bool AdvanceValue(const_iterator& iter, bool& out) const;
    bool AdvanceValue(const_iterator& iter, int& out) const;
    bool AdvanceValue(const_iterator& iter, float& out) const;
    bool AdvanceValue(const_iterator& iter, std::string& out) const;

    /** Strict reads without moving the iterator. */
    template <class T> bool GetValue(const_iterator iter, T& out) const { return AdvanceValue(iter, out); }

    /** Strict reads of the whole list, as script functions take their arguments:
     *  true when it holds exactly one value for each out, in this order and of
     *  these types. On failure the outs read before the refused value keep what they read. */
    template <class... T> bool ReadExactly(T&... out) const
    {
        auto iter = begin();
        return GetSize() == sizeof...(T) && (AdvanceValue(iter, out) && ...);
    }

private:
    Vector mList;
};

/** One element of a ParameterList: a value or a nested list. */
struct ParameterValue : std::variant<bool, int, float, std::string, ParameterList>
{
    using variant::variant;
};

inline void ParameterList::AddValue(bool value)
{
    mList.emplace_back(value);
}

inline void ParameterList::AddValue(int value)
{
    mList.emplace_back(value);
}

inline void ParameterList::AddValue(float value)
{
    mList.emplace_back(value);
}

inline void ParameterList::AddValue(const char* value)
{
    mList.emplace_back(std::string(value));
}

inline void ParameterList::AddValue(std::string value)
{
    mList.emplace_back(std::move(value));
}

} // namespace zeitgeist

#endif
