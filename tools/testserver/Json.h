#ifndef TESTSERVER_JSON_H
#define TESTSERVER_JSON_H

#include "salt/Vector3f.h"

#include <ostream>
#include <string>

namespace testserver
{

/** Pieces of the JSON that the ground-truth log writes. */

/** A number with three decimals; null when it is not finite (a robot that the physics lost). */
void WriteJsonNumber(std::ostream& out, float value);
/** [x, y, z]. */
void WriteJsonVector(std::ostream& out, const salt::Vector3f& v);
/** A quoted string; names come from agents, so everything but printable ASCII is escaped. */
void WriteJsonString(std::ostream& out, const std::string& text);

} // namespace testserver

#endif
