/*
 * Small writers for the JSON of the ground-truth log: vectors are built from numbers, and strings
 * are escaped byte by byte.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

namespace testserver
{

void WriteJsonNumber(std::ostream& out, float value)
{
    // JSON has no NaN or infinity, so such values are written as null.
    if (!std::isfinite(value))
    {
        out << "null";
        return;
    }
    char text[32];
    // Three decimals, so 1.23456 is written as 1.235.
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
    out << text;
}

void WriteJsonVector(std::ostream& out, const salt::Vector3f& v)
{
    out << '[';
    WriteJsonNumber(out, v.x());
    out << ',';
    WriteJsonNumber(out, v.y());
    out << ',';
    WriteJsonNumber(out, v.z());
    out << ']';
}

void WriteJsonString(std::ostream& out, const std::string& text)
{
    out << '"';
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out << '\\' << c;
        }
        else if (byte < 0x20 || byte > 0x7E)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out << escaped;
        }
        else
        {
            out << c;
        }
    }
    out << '"';
}

} // namespace testserver
