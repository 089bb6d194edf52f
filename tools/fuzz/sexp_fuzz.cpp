// Feeds arbitrary bytes to the S-expression parser and reads whatever it
// accepts with every predicate read, so that the sanitizers see both.
#include "oxygen/Predicate.h"
#include "oxygen/SexpParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{

using oxygen::Predicate;
using zeitgeist::ParameterList;

void ReadEverything(const ParameterList& list)
{
    for (auto pos = list.begin(); pos != list.end(); ++pos)
    {
        const Predicate::Iterator iter(list, pos);
        float f = 0;
        int i = 0;
        double d = 0;
        std::string s;
        Predicate::GetValue(iter, f);
        Predicate::GetValue(iter, i);
        Predicate::GetValue(iter, d);
        Predicate::GetValue(iter, s);
        if (const ParameterList* nested = list.GetList(pos))
        {
            // Look up the nested list's own key from the enclosing list.
            std::string key;
            Predicate::Iterator found;
            if (Predicate::GetValue(Predicate::Iterator(*nested), key) && !Predicate::FindParameter(list, found, key)
                && nested->GetSize() > 1)
            {
                __builtin_trap();
            }
            ReadEverything(*nested);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    oxygen::SexpParser parser;
    auto predicates = parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!predicates)
    {
        return 0;
    }
    for (const Predicate& predicate : *predicates)
    {
        ReadEverything(predicate.GetParameters());
    }
    // What the parser accepts, the generator writes back in a form that
    // parses to the same predicates.
    const std::string text = parser.Generate(*predicates);
    auto again = parser.Parse(text);
    if (!again || again->GetSize() != predicates->GetSize() || parser.Generate(*again) != text)
    {
        __builtin_trap();
    }
    return 0;
}
