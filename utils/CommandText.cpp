#include "utils/CommandText.h"

#include <cstdio>

void AppendNumber(std::string& text, double value)
{
    // "%g" is the conversion the default stream format stands for (precision 6)
    char digits[32];
    const int length = std::snprintf(digits, sizeof(digits), "%g", value);
    text.append(digits, static_cast<std::size_t>(length));
}
