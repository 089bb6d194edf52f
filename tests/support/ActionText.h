#ifndef TESTS_SUPPORT_ACTIONTEXT_H
#define TESTS_SUPPORT_ACTIONTEXT_H

#include <any>
#include <string>

/** An action and its parameter as text, for readable comparisons and listings:
 *  "walkto 1 2 90 0" (target, heading, mode), "kick -2", "block 0.5"; a parameter
 *  of another type is "(other)", none adds nothing. */
std::string Describe(const std::string& name, const std::any& param);

#endif
