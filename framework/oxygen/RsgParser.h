#ifndef OXYGEN_RSGPARSER_H
#define OXYGEN_RSGPARSER_H

#include <string>
#include <vector>

namespace oxygen
{

/** One S-expression of a scene file: an atom (a word or number as written) or a
 *  list, with the line it starts on. */
struct RsgExpression
{
    int line = 0;
    bool isList = false;
    std::string atom;
    std::vector<RsgExpression> items;
};

/** Reads the S-expressions of a scene file: lists in parentheses, atoms
 *  separated by white space or parentheses, comments from ';' to the end of the
 *  line. Quoted strings are not part of the format. Nesting is bounded, so that
 *  no input can exhaust the stack.
 */
class RsgParser
{
public:
    static constexpr int kMaxDepth = 200;

    /** Parses the whole text; false with an error message and its line. */
    bool Parse(const std::string& text);

    const std::vector<RsgExpression>& GetExpressions() const { return mExpressions; }
    const std::string& GetError() const { return mError; }
    int GetErrorLine() const { return mErrorLine; }

private:
    bool ParseList(RsgExpression& list, int depth);
    bool ParseAtom(RsgExpression& atom);
    /** Skips white space and comments; false at the end of the text. */
    bool SkipSpace();
    bool Fail(int line, const std::string& message);

    std::string mText;
    std::size_t mPos = 0;
    int mLine = 1;
    std::vector<RsgExpression> mExpressions;
    std::string mError;
    int mErrorLine = 0;
};

} // namespace oxygen

#endif
