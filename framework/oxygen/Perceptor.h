#ifndef OXYGEN_PERCEPTOR_H
#define OXYGEN_PERCEPTOR_H

#include "oxygen/PredicateList.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

namespace oxygen
{

/** A sensor of an agent: turns what it senses in the scene into predicates.
 *  The agent aspect asks each perceptor below it once per query. This base
 *  senses nothing. */
class Perceptor : public zeitgeist::Leaf
{
public:
    /** Appends this cycle's predicates; false when there is nothing to tell. */
    virtual bool Percept(PredicateList& /*predicates*/) { return false; }
};

/** Abstract: creates nothing. */
class Class_Perceptor : public zeitgeist::Class
{
public:
    Class_Perceptor() : Class("Perceptor") {}
    void DefineClass() override { AddBaseClass("zeitgeist/Leaf"); }
};

} // namespace oxygen

#endif
