/*
 * Appends named predicates to a deque and returns each one for filling in place.
 */
#include "oxygen/PredicateList.h"

#include <utility>

namespace oxygen
{

Predicate& PredicateList::AddPredicate(std::string name)
{
    return mList.emplace_back(std::move(name));
}

} // namespace oxygen
