#ifndef UTILS_COMMANDTEXT_H
#define UTILS_COMMANDTEXT_H

#include <string>

/** Appends value as a standard stream writes a double by default: general
 *  notation with six significant digits and no trailing zeros ("1.5708", "-2.5",
 *  "0"). Written without a stream, since a cycle's command text holds two dozen
 *  numbers. */
void AppendNumber(std::string& text, double value);

#endif // UTILS_COMMANDTEXT_H
