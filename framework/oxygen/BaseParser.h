#ifndef OXYGEN_BASEPARSER_H
#define OXYGEN_BASEPARSER_H

#include "oxygen/PredicateList.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <memory>
#include <string>
#include <string_view>

namespace oxygen
{

/** Turns message text into predicates and predicates back into text. */
class BaseParser : public zeitgeist::Leaf
{
public:
    /** The predicates of input, or nullptr when input cannot be parsed. */
    virtual std::shared_ptr<PredicateList> Parse(std::string_view input) = 0;

    /** The text of the predicates, in the order of the list. */
    virtual std::string Generate(const PredicateList& predicates) = 0;
};

/** Abstract: creates nothing. */
class Class_BaseParser : public zeitgeist::Class
{
public:
    Class_BaseParser() : Class("BaseParser") {}
    void DefineClass() override;
};

} // namespace oxygen

#endif
