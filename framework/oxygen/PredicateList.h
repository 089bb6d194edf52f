#ifndef OXYGEN_PREDICATELIST_H
#define OXYGEN_PREDICATELIST_H

#include "oxygen/Predicate.h"

#include <cstddef>
#include <string>
#include <deque>

namespace oxygen
{

/** The predicates of one message, in message order. */
class PredicateList
{
public:
    // A deque keeps earlier predicates in place while more are added.
    using Vector = std::deque<Predicate>;
    using const_iterator = Vector::const_iterator;

    /** Appends an empty predicate of that name and returns it for filling. */
    Predicate& AddPredicate(std::string name = "");

    std::size_t GetSize() const { return mList.size(); }
    bool IsEmpty() const { return mList.empty(); }
    void Clear() { mList.clear(); }

    const_iterator begin() const { return mList.begin(); }
    const_iterator end() const { return mList.end(); }
    const Predicate& operator[](std::size_t i) const { return mList[i]; }

private:
    Vector mList;
};

} // namespace oxygen

#endif
