/*
 * Turns scene-file text into a tree of atoms and lists by recursive descent. Parse resets all
 * state, then reads top-level expressions until SkipSpace reaches the end. ParseList recurses for
 * nested lists and ParseAtom reads everything else. Any error goes through Fail, which records the
 * message and line and returns false, so callers can return its result directly.
 */
#include "oxygen/RsgParser.h"

#include <cctype>

namespace oxygen
{

namespace
{
bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool EndsAtom(char c)
{
    return IsSpace(c) || c == '(' || c == ')' || c == ';';
}
} // namespace

bool RsgParser::Parse(const std::string& text)
{
    // Every field is reset, so one parser can read several texts; earlier results are lost.
    mText = text;
    mPos = 0;
    mLine = 1;
    mExpressions.clear();
    mError.clear();
    mErrorLine = 0;
    while (SkipSpace())
    {
        RsgExpression expression;
        const bool ok = mText[mPos] == '(' ? ParseList(expression, 1) : ParseAtom(expression);
        if (!ok)
        {
            return false;
        }
        mExpressions.push_back(std::move(expression));
    }
    return true;
}

bool RsgParser::SkipSpace()
{
    while (mPos < mText.size())
    {
        const char c = mText[mPos];
        if (c == ';')
        {
            // Stops on the newline without consuming it, so the next pass counts the line.
            while (mPos < mText.size() && mText[mPos] != '\n')
            {
                ++mPos;
            }
        }
        else if (IsSpace(c))
        {
            if (c == '\n')
            {
                ++mLine;
            }
            ++mPos;
        }
        else
        {
            return true;
        }
    }
    return false;
}

bool RsgParser::ParseList(RsgExpression& list, int depth)
{
    // Depth is 1 for a top-level list, so a 201st nested level fails before recursing further.
    if (depth > kMaxDepth)
    {
        return Fail(mLine, "lists nested too deeply");
    }
    list.isList = true;
    list.line = mLine;
    ++mPos; // '('
    while (true)
    {
        if (!SkipSpace())
        {
            // Reported at the line where the text ends; the message names the line the list began
            // on.
            return Fail(mLine, "unexpected end of file: the list opened on line " + std::to_string(list.line) +
                                   " is not closed");
        }
        if (mText[mPos] == ')')
        {
            ++mPos;
            return true;
        }
        RsgExpression item;
        const bool ok = mText[mPos] == '(' ? ParseList(item, depth + 1) : ParseAtom(item);
        if (!ok)
        {
            return false;
        }
        list.items.push_back(std::move(item));
    }
}

bool RsgParser::ParseAtom(RsgExpression& atom)
{
    atom.line = mLine;
    // Only reachable outside a list, since ParseList consumes its own closing ')'.
    if (mText[mPos] == ')')
    {
        return Fail(mLine, "unexpected ')'");
    }
    if (mText[mPos] == '"')
    {
        return Fail(mLine, "quoted strings are not supported");
    }
    const std::size_t start = mPos;
    while (mPos < mText.size() && !EndsAtom(mText[mPos]))
    {
        if (mText[mPos] == '"')
        {
            return Fail(mLine, "quoted strings are not supported");
        }
        ++mPos;
    }
    atom.atom = mText.substr(start, mPos - start);
    return true;
}

bool RsgParser::Fail(int line, const std::string& message)
{
    mError = message;
    mErrorLine = line;
    return false;
}

} // namespace oxygen
