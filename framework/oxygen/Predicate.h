#ifndef OXYGEN_PREDICATE_H
#define OXYGEN_PREDICATE_H

#include "zeitgeist/ParameterList.h"

#include <string>
#include <string_view>
#include <utility>

namespace oxygen
{

/** One predicate of a perception or command text: a name and its parameters.
 *
 * Parameters coming from the S-expression parser are words (strings; numbers
 * arrive as text) or nested lists. They are read with the looser rule of the
 * perception format, implemented here once:
 * - key lookup: the first element that is a nested list whose first element is
 *   the key word (exact, case-sensitive) and which holds at least one value
 *   after the key;
 * - value reads: a float, double or int from a number or from the decimal
 *   number that text starts with (an int truncated toward zero; text that
 *   starts with no number reads as 0), a string from text. A read fails,
 *   leaving target and position unchanged, past the end of its list, on a
 *   nested list, on a value that is not finite ("inf", "nan"), beyond the range
 *   of a double ("1e400", "1e-400") or beyond the range of the target type.
 */
class Predicate
{
public:
    /** A read position: an element of a list together with the list it belongs
     *  to, so that reads know where the list ends. A default one is at the end. */
    class Iterator
    {
    public:
        Iterator() = default;
        explicit Iterator(const zeitgeist::ParameterList& list) : mList(&list), mPos(list.begin()) {}
        Iterator(const zeitgeist::ParameterList& list, zeitgeist::ParameterList::const_iterator pos)
            : mList(&list), mPos(pos)
        {
        }

        /** The list this position belongs to, or nullptr for a default iterator. */
        const zeitgeist::ParameterList* GetList() const { return mList; }
        zeitgeist::ParameterList::const_iterator GetPos() const { return mPos; }
        bool AtEnd() const { return mList == nullptr || mPos == mList->end(); }
        void Next() { ++mPos; }

    private:
        const zeitgeist::ParameterList* mList = nullptr;
        zeitgeist::ParameterList::const_iterator mPos;
    };

    Predicate() = default;
    explicit Predicate(std::string name) : mName(std::move(name)) {}

    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    const zeitgeist::ParameterList& GetParameters() const { return mParameters; }
    zeitgeist::ParameterList& GetParameters() { return mParameters; }

    /** Key lookup in this predicate's parameters; see FindParameter(list, ...). */
    bool FindParameter(Iterator& iter, std::string_view key) const { return FindParameter(mParameters, iter, key); }

    /** Key lookup in list. When found, iter is at the first value after the key,
     *  inside the nested list that holds it; otherwise iter is unchanged. */
    static bool FindParameter(const zeitgeist::ParameterList& list, Iterator& iter, std::string_view key);

    /** Value reads at iter without moving it. */
    static bool GetValue(const Iterator& iter, float& out);
    static bool GetValue(const Iterator& iter, double& out);
    static bool GetValue(const Iterator& iter, int& out);
    static bool GetValue(const Iterator& iter, std::string& out);

    /** Value reads that move iter to the next element on success. */
    template <class T> static bool AdvanceValue(Iterator& iter, T& out)
    {
        if (!GetValue(iter, out))
        {
            return false;
        }
        iter.Next();
        return true;
    }

private:
    std::string mName;
    zeitgeist::ParameterList mParameters;
};

} // namespace oxygen

#endif
