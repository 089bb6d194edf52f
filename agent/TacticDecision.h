#ifndef AGENT_TACTICDECISION_H
#define AGENT_TACTICDECISION_H

#include <any>
#include <string>
#include <utility>

/** The result of every decision: the action to run next and its parameter, whose type the name fixes. */
using TacticDecision = std::pair<std::string, std::any>;

#endif
