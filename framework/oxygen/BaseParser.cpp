/*
 * Registers the abstract parser's script class, derived from Leaf, with no script functions.
 */
#include "oxygen/BaseParser.h"

namespace oxygen
{

void Class_BaseParser::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
}

} // namespace oxygen
