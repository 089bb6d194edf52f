#include "oxygen/SexpParser.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace oxygen
{

using zeitgeist::ParameterList;

namespace
{

enum class CharClass : unsigned char
{
    Word,
    Space,
    Open,
    Close,
    Invalid
};

constexpr std::array<CharClass, 256> MakeCharClasses()
{
    std::array<CharClass, 256> classes{};
    for (auto& c : classes)
    {
        c = CharClass::Word;
    }
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    {
        classes[c] = CharClass::Space;
    }
    classes['('] = CharClass::Open;
    classes[')'] = CharClass::Close;
    classes['\0'] = CharClass::Invalid;
    return classes;
}

constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

CharClass ClassOf(char c)
{
    return kCharClasses[static_cast<unsigned char>(c)];
}

/** Walks the text once, reporting to the handler each word and each list as it
 *  opens and closes, with its depth (1 for a top-level list). False for
 *  anything that is not a sequence of balanced lists no deeper than the limit;
 *  the handler may then have seen part of the text. */
template <class Handler> bool Scan(std::string_view text, Handler& handler)
{
    int depth = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        switch (ClassOf(text[i]))
        {
        case CharClass::Space:
            ++i;
            break;
        case CharClass::Open:
            if (depth == SexpParser::kMaxDepth)
            {
                return false;
            }
            handler.Open(++depth);
            ++i;
            break;
        case CharClass::Close:
            if (depth == 0)
            {
                return false;
            }
            handler.Close(depth--);
            ++i;
            break;
        case CharClass::Word:
        {
            if (depth == 0)
            {
                return false;
            }
            const std::size_t start = i;
            while (i < text.size() && ClassOf(text[i]) == CharClass::Word)
            {
                ++i;
            }
            handler.Word(text.substr(start, i - start));
            break;
        }
        case CharClass::Invalid:
            return false;
        }
    }
    return depth == 0;
}

/** Builds the predicates bottom-up: the elements of the open lists wait in
 *  mElements until their list closes, so that every list is allocated once,
 *  at its final size. */
class TreeBuilder
{
public:
    explicit TreeBuilder(PredicateList& predicates) : mPredicates(predicates)
    {
        mElements.reserve(kScratchGuess);
        mDone.reserve(kScratchGuess);
    }

    void Open(int depth) { mOpen[depth] = OpenList{mElements.size(), 0}; }

    void Word(std::string_view word) { mElements.push_back(word); }

    void Close(int depth)
    {
        const OpenList open = mOpen[depth];
        std::size_t first = open.firstElement;
        std::string name;
        if (depth == 1 && first < mElements.size() && IsWord(mElements[first]))
        {
            name = mElements[first++];
        }
        ParameterList list;
        list.Reserve(mElements.size() - first);
        std::size_t child = mDone.size() - open.lists;
        for (std::size_t i = first; i < mElements.size(); ++i)
        {
            if (IsWord(mElements[i]))
            {
                list.AddValue(std::string(mElements[i]));
            }
            else
            {
                list.AddList() = std::move(mDone[child++]);
            }
        }
        mElements.resize(open.firstElement);
        mDone.resize(mDone.size() - open.lists);

        if (depth == 1)
        {
            mPredicates.AddPredicate(std::move(name)).GetParameters() = std::move(list);
        }
        else
        {
            mElements.emplace_back();
            mDone.push_back(std::move(list));
            ++mOpen[depth - 1].lists;
        }
    }

private:
    // Enough for the waiting elements of most perceptions, yet small enough
    // for the allocator's quick small-block path.
    static constexpr std::size_t kScratchGuess = 32;

    struct OpenList
    {
        std::size_t firstElement;
        std::size_t lists; // finished nested lists waiting in mDone
    };

    // A nested list waits in mElements as an empty view; words are never empty.
    static bool IsWord(std::string_view element) { return element.data() != nullptr; }

    PredicateList& mPredicates;
    std::vector<std::string_view> mElements;
    std::vector<ParameterList> mDone;
    std::array<OpenList, SexpParser::kMaxDepth + 1> mOpen{};
};

void AppendValue(std::string& text, const ParameterList::Value& value);

void AppendList(std::string& text, const ParameterList& list)
{
    text += '(';
    for (auto pos = list.begin(); pos != list.end(); ++pos)
    {
        if (pos != list.begin())
        {
            text += ' ';
        }
        AppendValue(text, *pos);
    }
    text += ')';
}

template <class Number> void AppendNumber(std::string& text, Number number)
{
    // Wide enough for any float in fixed notation.
    std::array<char, 64> buffer;
    std::to_chars_result result;
    if constexpr (std::is_same_v<Number, float>)
    {
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::fixed, 2);
    }
    else
    {
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    }
    text.append(buffer.data(), result.ptr);
}

void AppendValue(std::string& text, const ParameterList::Value& value)
{
    if (const auto* word = std::get_if<std::string>(&value))
    {
        text += *word;
    }
    else if (const auto* number = std::get_if<float>(&value))
    {
        AppendNumber(text, *number);
    }
    else if (const auto* number = std::get_if<int>(&value))
    {
        AppendNumber(text, *number);
    }
    else if (const auto* flag = std::get_if<bool>(&value))
    {
        text += *flag ? "true" : "false";
    }
    else
    {
        AppendList(text, std::get<ParameterList>(value));
    }
}

} // namespace

std::shared_ptr<PredicateList> SexpParser::Parse(std::string_view input)
{
    try
    {
        auto predicates = std::make_shared<PredicateList>();
        TreeBuilder builder(*predicates);
        if (!Scan(input, builder))
        {
            return nullptr;
        }
        return predicates;
    }
    catch (const std::bad_alloc&)
    {
        // Input too large to hold as predicates is as unusable as malformed input.
        return nullptr;
    }
}

std::string SexpParser::Generate(const PredicateList& predicates)
{
    std::string text;
    for (const Predicate& predicate : predicates)
    {
        text += '(';
        text += predicate.GetName();
        for (const auto& value : predicate.GetParameters())
        {
            text += ' ';
            AppendValue(text, value);
        }
        text += ')';
    }
    return text;
}

} // namespace oxygen
