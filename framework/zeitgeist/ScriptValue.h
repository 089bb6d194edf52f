#ifndef ZEITGEIST_SCRIPTVALUE_H
#define ZEITGEIST_SCRIPTVALUE_H

#include <string>
#include <variant>

namespace zeitgeist
{

/** The value a script function hands back to the script: nil, bool, int, float or string. */
using ScriptValue = std::variant<std::monostate, bool, int, float, std::string>;

} // namespace zeitgeist

#endif
