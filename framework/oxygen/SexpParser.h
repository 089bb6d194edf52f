#ifndef OXYGEN_SEXPPARSER_H
#define OXYGEN_SEXPPARSER_H

#include "oxygen/BaseParser.h"
#include "zeitgeist/Class.h"

#include <memory>
#include <string>
#include <string_view>

namespace oxygen
{

/** The S-expression parser of the server's messages.
 *
 * Input is a sequence of lists, "(name p1 p2 (k v v) ...)(...)", with any
 * whitespace (space, tab, line breaks) between words and lists. Each top-level
 * list becomes a predicate named by its first word, with the rest as its
 * parameters: words as strings, nested lists as nested parameter lists. A
 * top-level list that is empty or starts with a list gives a predicate with an
 * empty name, all its elements being parameters.
 *
 * Empty or all-whitespace input gives an empty list. Parse gives nullptr for
 * unbalanced parentheses, text outside a list, a NUL byte, or nesting deeper
 * than kMaxDepth lists (the top-level list counts as one).
 *
 * Generate writes the server's format: "(name v1 v2 (k v))" with predicates
 * back to back, floats fixed with two decimals, ints in decimal, bools as
 * "true"/"false" and strings as they are, so that a string holding whitespace
 * or parentheses does not come back as one word.
 */
class SexpParser : public BaseParser
{
public:
    static constexpr int kMaxDepth = 64;

    std::shared_ptr<PredicateList> Parse(std::string_view input) override;
    std::string Generate(const PredicateList& predicates) override;
};

class Class_SexpParser : public zeitgeist::ConcreteClass<SexpParser>
{
public:
    Class_SexpParser() : ConcreteClass("SexpParser", "oxygen/BaseParser") {}
};

} // namespace oxygen

#endif
