/*
 * Turns RSG scene text into nodes of the zeitgeist tree. The text is parsed into expressions, and
 * the header and the single statement list are checked. Each statement is then dispatched to
 * create a node, define a variable, bind template values, import another file or call a script
 * function on the current node. A Context per scene file carries its source name for messages, the
 * template values it was given, its import depth and its $variables. Values go through EvalValue,
 * and (eval ...) lists go to a small recursive-descent evaluator over floats. Every error passes
 * through Fail, and the public entry points wrap the work in Transaction so that children added
 * below the target node are taken back on failure.
 */
#include "oxygen/RubySceneImporter.h"

#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/FileServer.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <variant>

namespace oxygen
{

namespace
{
// Searched at any depth by FindClass when the core does not resolve a bare class name directly.
const std::string kClassRoot = "/classes";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(const std::string& s, std::size_t i)
{
    while (i < s.size() && IsDigit(s[i]))
    {
        ++i;
    }
    return i;
}

/** Numbers as written in scene files: an optional sign, digits with an optional
 *  fraction, an optional exponent. Integers become ints unless they overflow. */
bool ParseNumber(const std::string& s, zeitgeist::ParameterList::Value& value)
{
    // A leading sign is skipped only for the digit scan; strtol and strtof below read it
    // themselves. Examples: "-12" gives int -12, "1.5e3" gives float 1500, ".5" and "5." give
    // floats, "." and "1e" are rejected.
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    const std::size_t intStart = i;
    i = SkipDigits(s, i);
    std::size_t digits = i - intStart;
    bool isInt = true;
    if (i < s.size() && s[i] == '.')
    {
        const std::size_t fracStart = ++i;
        i = SkipDigits(s, i);
        digits += i - fracStart;
        isInt = false;
    }
    // Digits are counted across the integer and fraction parts, so a lone sign or dot is not a
    // number.
    if (digits == 0)
    {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        {
            ++i;
        }
        const std::size_t expStart = i;
        i = SkipDigits(s, i);
        if (i == expStart)
        {
            return false;
        }
        isInt = false;
    }
    // Trailing text such as "12px" makes the whole word a non-number, which EvalValue then keeps
    // as a string.
    if (i != s.size())
    {
        return false;
    }
    // strtol and strtof only set errno on error, so it must be cleared before each check.
    errno = 0;
    if (isInt)
    {
        const long n = std::strtol(s.c_str(), nullptr, 10);
        if (errno == 0 && n >= INT_MIN && n <= INT_MAX)
        {
            value = static_cast<int>(n);
            return true;
        }
        // A range error from strtol, e.g. for "99999999999", must not make the float attempt below
        // fail, so the value falls back to a float instead.
        errno = 0;
    }
    const float f = std::strtof(s.c_str(), nullptr);
    // Values beyond float range such as "1e99" set ERANGE and are refused, so that word stays a
    // string.
    if (errno != 0 || !std::isfinite(f))
    {
        return false;
    }
    value = f;
    return true;
}

// Only the int and float alternatives convert. Strings and nested lists give false, which
// EvalFactor reports as not a number.
bool ToFloat(const zeitgeist::ParameterList::Value& value, float& out)
{
    if (const int* i = std::get_if<int>(&value))
    {
        out = static_cast<float>(*i);
        return true;
    }
    if (const float* f = std::get_if<float>(&value))
    {
        out = *f;
        return true;
    }
    return false;
}

// A nested ParameterList is assigned into a new sublist from AddList. Every other alternative goes
// through AddValue.
void AddTo(zeitgeist::ParameterList& list, const zeitgeist::ParameterList::Value& value)
{
    std::visit(
        [&list](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, zeitgeist::ParameterList>)
            {
                list.AddList() = v;
            }
            else
            {
                list.AddValue(v);
            }
        },
        value);
}

// Keywords and operators must be bare atoms; a list never matches, whatever it holds.
bool IsAtom(const RsgExpression& e, const char* text)
{
    return !e.isList && e.atom == text;
}

/** The first word of a list statement, or an empty string. */
const std::string& Head(const RsgExpression& statement)
{
    // The static empty string lets Head return a reference even when there is no head word;
    // callers test the result with empty().
    static const std::string kNone;
    return (statement.isList && !statement.items.empty() && !statement.items[0].isList) ? statement.items[0].atom
                                                                                        : kNone;
}

// Depth-first in child order: a Class with the name is returned at once, a non-class Node is
// searched before its later siblings, and classes are not searched into.
std::shared_ptr<zeitgeist::Class> FindClassBelow(const zeitgeist::Node& directory, const std::string& name)
{
    for (const auto& child : directory.GetChildren())
    {
        if (auto cls = std::dynamic_pointer_cast<zeitgeist::Class>(child))
        {
            if (cls->GetName() == name)
            {
                return cls;
            }
        }
        else if (auto node = std::dynamic_pointer_cast<zeitgeist::Node>(child))
        {
            if (auto found = FindClassBelow(*node, name))
            {
                return found;
            }
        }
    }
    return nullptr;
}

// Binary mode passes the bytes to the parser unchanged. After a successful open, only a stream in
// the bad state counts as a read failure.
bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return !in.bad();
}
} // namespace

RubySceneImporter::RubySceneImporter(std::shared_ptr<zeitgeist::Core> core) : mCore(std::move(core))
{
}

template <class Work>
bool RubySceneImporter::Transaction(const std::shared_ptr<zeitgeist::Node>& parent, Work import)
{
    // Checked once here, so the import code below uses mCore and parent without testing them
    // again.
    if (!mCore || !parent)
    {
        return Fail("(scene import)", 0, "no core or no node to import into");
    }
    // Snapshot of the direct children; anything present afterwards but absent here is taken as
    // added by the import.
    const zeitgeist::Node::Children before = parent->GetChildren();
    if (import())
    {
        return true;
    }
    // take back what the failed import added, newest first
    const zeitgeist::Node::Children after = parent->GetChildren();
    for (auto it = after.rbegin(); it != after.rend(); ++it)
    {
        // Only children missing from the snapshot are removed, so nodes that existed before the
        // import survive a failure.
        if (std::find(before.begin(), before.end(), *it) == before.end())
        {
            parent->RemoveChildReference(*it);
        }
    }
    return false;
}

bool RubySceneImporter::Import(const std::string& fileName, const std::shared_ptr<zeitgeist::Node>& parent,
                               const zeitgeist::ParameterList& parameters)
{
    // Starts at depth 0 with no calling context, so a missing top-level file is reported under its
    // own name with no line number.
    return Transaction(parent, [&] { return ImportFile(fileName, parent, parameters, 0, nullptr, 0); });
}

bool RubySceneImporter::ImportText(const std::string& text, const std::string& sourceName,
                                   const std::shared_ptr<zeitgeist::Node>& parent,
                                   const zeitgeist::ParameterList& parameters)
{
    // The text is used as given, without the file server; sourceName only labels messages.
    return Transaction(parent, [&] { return ImportScene(text, sourceName, parent, parameters, 0); });
}

bool RubySceneImporter::ImportFile(const std::string& fileName, const std::shared_ptr<zeitgeist::Node>& parent,
                                   const zeitgeist::ParameterList& parameters, int depth, const Context* caller,
                                   int line)
{
    // A missing or unreadable file has no lines of its own, so its error is reported at the
    // importScene statement of the calling file, when there is one.
    const std::string where = caller ? caller->source : fileName;
    // The top file has depth 0 and each nested importScene adds one. The sixteenth nested import
    // is still allowed; the seventeenth is refused.
    if (depth > kMaxImportDepth)
    {
        return Fail(where, line, "scenes imported too deeply (does a scene import itself?)");
    }
    auto fileServer = mCore->GetFileServer();
    // Without a file server there is no path, which fails like a missing file.
    const std::string path = fileServer ? fileServer->Locate(fileName) : std::string();
    std::string text;
    if (path.empty() || !ReadFile(path, text))
    {
        return Fail(where, line, "cannot find or read the scene file '" + fileName + "'");
    }
    // From here on, the located path rather than the given name labels messages.
    return ImportScene(text, path, parent, parameters, depth);
}

bool RubySceneImporter::ImportScene(const std::string& text, const std::string& source,
                                    const std::shared_ptr<zeitgeist::Node>& parent,
                                    const zeitgeist::ParameterList& parameters, int depth)
{
    RsgParser parser;
    if (!parser.Parse(text))
    {
        return Fail(source, parser.GetErrorLine(), parser.GetError());
    }
    const auto& expressions = parser.GetExpressions();
    if (expressions.empty())
    {
        return Fail(source, 1, "empty scene file");
    }
    const RsgExpression& header = expressions[0];
    // The header must be exactly the three atoms RSG, 0 and 1, so (RSG 0 2) or (RSG 0 1 x) is
    // rejected.
    if (!header.isList || header.items.size() != 3 || !IsAtom(header.items[0], "RSG") ||
        !IsAtom(header.items[1], "0") || !IsAtom(header.items[2], "1"))
    {
        return Fail(source, header.line, "expected the header (RSG 0 1)");
    }
    // Exactly two top-level expressions are accepted: the header and the statement list. With
    // nothing after the header, the header's line is reported.
    if (expressions.size() < 2 || !expressions[1].isList)
    {
        return Fail(source, expressions.size() < 2 ? header.line : expressions[1].line,
                    "expected the scene as one list after the header");
    }
    if (expressions.size() > 2)
    {
        return Fail(source, expressions[2].line, "unexpected text after the scene");
    }
    // Each file gets a fresh context, so variables defined here are not seen by the scenes it
    // imports or by its caller.
    Context context{source, &parameters, depth, false, {}};
    for (const auto& statement : expressions[1].items)
    {
        // Statements run in file order against the import parent. A def or templ must therefore
        // come before the statements that use its variables.
        if (!RunStatement(statement, context, parent, true))
        {
            return false;
        }
    }
    // Checked after the run because templ may appear anywhere at top level; values passed to a
    // scene without templ fail here.
    if (!context.templateBound && !parameters.IsEmpty())
    {
        return Fail(source, expressions[1].line, "the scene takes no template values, but was given some");
    }
    return true;
}

bool RubySceneImporter::RunStatement(const RsgExpression& statement, Context& context,
                                     const std::shared_ptr<zeitgeist::Leaf>& current, bool topLevel)
{
    // Dispatch order matters. nd, def, importScene and templ are known at every level. Any other
    // word is an error at top level, and inside a node it is taken as a script function of that
    // node.
    const std::string& head = Head(statement);
    if (head.empty())
    {
        return Fail(context.source, statement.line, "expected a statement: a list starting with a word");
    }
    if (head == "nd")
    {
        return CreateNode(statement, context, current);
    }
    if (head == "def")
    {
        return Define(statement, context);
    }
    if (head == "importScene")
    {
        return ImportNested(statement, context, current);
    }
    if (head == "templ")
    {
        return topLevel ? BindTemplate(statement, context)
                        : Fail(context.source, statement.line, "templ belongs at the top of the scene");
    }
    if (topLevel)
    {
        return Fail(context.source, statement.line, "unknown statement '" + head + "'");
    }
    if (head == "setName")
    {
        return true; // applied when the node was created
    }
    return Call(statement, context, current);
}

bool RubySceneImporter::BindTemplate(const RsgExpression& statement, Context& context)
{
    if (context.templateBound)
    {
        return Fail(context.source, statement.line, "templ given twice");
    }
    // items[0] is the word templ, so (templ $x $y) expects exactly two values.
    const std::size_t expected = statement.items.size() - 1;
    if (context.parameters->GetSize() != expected)
    {
        return Fail(context.source, statement.line,
                    "the scene takes " + std::to_string(expected) + " template values, " +
                        std::to_string(context.parameters->GetSize()) + " given");
    }
    for (std::size_t i = 0; i < expected; ++i)
    {
        const RsgExpression& name = statement.items[i + 1];
        if (name.isList || name.atom.size() < 2 || name.atom[0] != '$')
        {
            return Fail(context.source, name.line, "template parameters are $names");
        }
        // Names bind by position, so the i-th name takes the i-th value; a repeated name keeps the
        // later value.
        context.variables[name.atom] = (*context.parameters)[i];
    }
    context.templateBound = true;
    return true;
}

bool RubySceneImporter::Define(const RsgExpression& statement, Context& context)
{
    // The statement must be exactly (def $name value), three items.
    if (statement.items.size() != 3)
    {
        return Fail(context.source, statement.line, "def takes a $name and a value");
    }
    const RsgExpression& name = statement.items[1];
    if (name.isList || name.atom.size() < 2 || name.atom[0] != '$')
    {
        return Fail(context.source, name.line, "def defines a $name");
    }
    Value value;
    if (!EvalValue(statement.items[2], context, value))
    {
        return false;
    }
    // Overwrites any earlier value, including one bound by templ. The value is evaluated first, so
    // (def $x (eval $x + 1)) uses the old $x.
    context.variables[name.atom] = value;
    return true;
}

bool RubySceneImporter::ImportNested(const RsgExpression& statement, Context& context,
                                     const std::shared_ptr<zeitgeist::Leaf>& current)
{
    // Only a Node can receive the imported children; a plain Leaf cannot.
    auto node = std::dynamic_pointer_cast<zeitgeist::Node>(current);
    if (!node)
    {
        return Fail(context.source, statement.line, "'" + current->GetName() + "' cannot hold an imported scene");
    }
    if (statement.items.size() < 2)
    {
        return Fail(context.source, statement.line, "importScene needs a file name");
    }
    std::string fileName;
    if (!EvalString(statement.items[1], context, fileName))
    {
        return false;
    }
    // The remaining items become the nested scene's template values, evaluated in this file's
    // context. This is the only way this file's variables reach the imported file.
    zeitgeist::ParameterList values;
    for (std::size_t i = 2; i < statement.items.size(); ++i)
    {
        Value value;
        if (!EvalValue(statement.items[i], context, value))
        {
            return false;
        }
        AddTo(values, value);
    }
    // Depth grows by one, and this context is passed on, so file errors in the nested import point
    // at this statement.
    return ImportFile(fileName, node, values, context.depth + 1, &context, statement.line);
}

bool RubySceneImporter::CreateNode(const RsgExpression& statement, Context& context,
                                   const std::shared_ptr<zeitgeist::Leaf>& parent)
{
    auto parentNode = std::dynamic_pointer_cast<zeitgeist::Node>(parent);
    if (!parentNode)
    {
        return Fail(context.source, statement.line, "'" + parent->GetName() + "' cannot hold child nodes");
    }
    if (statement.items.size() < 2 || statement.items[1].isList)
    {
        return Fail(context.source, statement.line, "nd needs a class name");
    }
    const std::string& className = statement.items[1].atom;
    auto cls = FindClass(className);
    if (!cls)
    {
        return Fail(context.source, statement.line, "unknown class '" + className + "'");
    }
    // A class whose instances are not Leafs cannot be placed in the tree.
    auto leaf = std::dynamic_pointer_cast<zeitgeist::Leaf>(cls->Create());
    if (!leaf)
    {
        return Fail(context.source, statement.line, "cannot create a node of class '" + className + "'");
    }
    std::string name;
    // The name is settled before installing by scanning the statement's own setName items;
    // RunStatement later skips them.
    if (!ReadNodeName(statement, context, cls, *parentNode, name))
    {
        return false;
    }
    // Installed before its body runs, so nested nd statements and function calls act on a node
    // that is already in the tree.
    if (!mCore->Install(leaf, name, parentNode))
    {
        return Fail(context.source, statement.line, "cannot install '" + name + "' below " + parentNode->GetFullPath());
    }
    // Body items run in order with the new node as current; a failure stops at that item without
    // removing the node here.
    for (std::size_t i = 2; i < statement.items.size(); ++i)
    {
        if (!RunStatement(statement.items[i], context, leaf, false))
        {
            return false;
        }
    }
    return true;
}

bool RubySceneImporter::ReadNodeName(const RsgExpression& statement, Context& context,
                                     const std::shared_ptr<zeitgeist::Class>& cls, const zeitgeist::Node& parent,
                                     std::string& name)
{
    bool named = false;
    for (std::size_t i = 2; i < statement.items.size(); ++i)
    {
        const RsgExpression& item = statement.items[i];
        // Only setName items are examined here; CreateNode runs the others afterwards.
        if (Head(item) != "setName")
        {
            continue;
        }
        if (named)
        {
            return Fail(context.source, item.line, "setName given twice");
        }
        if (item.items.size() != 2 || !EvalString(item.items[1], context, name))
        {
            return Fail(context.source, item.line, "setName takes one name");
        }
        // Empty names, "." and "..", and names containing '/' are refused.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        {
            return Fail(context.source, item.line, "'" + name + "' is no node name");
        }
        // A clash with an existing child is an error rather than a renaming.
        if (parent.GetChild(name))
        {
            return Fail(context.source, item.line, "a node '" + name + "' exists already below " + parent.GetFullPath());
        }
        named = true;
    }
    if (!named)
    {
        // an unnamed node is called after its class, numbered when that name is taken
        name = cls->GetName();
        // Example: with children Box and Box1 present, an unnamed node of class Box becomes Box2.
        // The class's own name is used, not the spelling written after nd.
        for (int n = 1; parent.GetChild(name); ++n)
        {
            name = cls->GetName() + std::to_string(n);
        }
    }
    return true;
}

bool RubySceneImporter::Call(const RsgExpression& statement, Context& context,
                             const std::shared_ptr<zeitgeist::Leaf>& object)
{
    // RunStatement only reaches here after Head found a word, so items[0] is an atom.
    const std::string& function = statement.items[0].atom;
    zeitgeist::ParameterList arguments;
    // Arguments are evaluated left to right, and the first failing one aborts before anything is
    // invoked.
    for (std::size_t i = 1; i < statement.items.size(); ++i)
    {
        Value value;
        if (!EvalValue(statement.items[i], context, value))
        {
            return false;
        }
        AddTo(arguments, value);
    }
    zeitgeist::ScriptValue result;
    if (!object->Invoke(function, arguments, result))
    {
        auto cls = object->GetClass();
        return Fail(context.source, statement.line,
                    "class '" + (cls ? cls->GetName() : std::string("?")) + "' has no function '" + function + "'");
    }
    // Only an explicit false result counts as failure; a function returning nothing or any other
    // value is taken as success.
    const bool* ok = std::get_if<bool>(&result);
    if (ok != nullptr && !*ok)
    {
        return Fail(context.source, statement.line, "'" + function + "' failed (wrong arguments?)");
    }
    return true;
}

bool RubySceneImporter::EvalValue(const RsgExpression& expression, Context& context, Value& value)
{
    // The only list allowed as a value is (eval ...), which always yields a float, e.g. (eval 2 +
    // 3) gives 5.0f.
    if (expression.isList)
    {
        float result;
        if (Head(expression) != "eval")
        {
            return Fail(context.source, expression.line, "a list as a value must be (eval ...)");
        }
        if (!EvalArithmetic(expression.items, 1, context, expression.line, result))
        {
            return false;
        }
        value = result;
        return true;
    }
    const std::string& atom = expression.atom;
    if (atom[0] == '$')
    {
        auto it = context.variables.find(atom);
        if (it == context.variables.end())
        {
            return Fail(context.source, expression.line, "undefined variable " + atom);
        }
        value = it->second;
        return true;
    }
    // Words that are not numbers pass as strings, so foo gives the string foo while 3 gives int 3.
    if (!ParseNumber(atom, value))
    {
        value = atom;
    }
    return true;
}

bool RubySceneImporter::EvalString(const RsgExpression& expression, Context& context, std::string& text)
{
    Value value;
    if (!EvalValue(expression, context, value))
    {
        return false;
    }
    if (const auto* s = std::get_if<std::string>(&value))
    {
        text = *s;
        return true;
    }
    // A number written directly is taken by its spelling, so (setName 007) names the node 007. A
    // number from a variable or eval has no spelling at hand and is refused.
    if (expression.isList || expression.atom[0] == '$')
    {
        return Fail(context.source, expression.line, "expected a word");
    }
    text = expression.atom; // a name written as a number
    return true;
}

// Sums of terms joined by + and -, where terms are products of factors. So (eval 1 + 2 * 3) gives
// 7, and (eval 8 - 2 - 1) gives 5 because evaluation runs left to right. begin skips the word
// eval.
bool RubySceneImporter::EvalArithmetic(const std::vector<RsgExpression>& items, std::size_t begin,
                                       Context& context, int line, float& result)
{
    std::size_t pos = begin;
    if (!EvalTerm(items, pos, context, line, result))
    {
        return false;
    }
    // Every remaining item must be an operator followed by a term, so (eval 1 2) fails here.
    while (pos < items.size())
    {
        const bool plus = IsAtom(items[pos], "+");
        if (!plus && !IsAtom(items[pos], "-"))
        {
            return Fail(context.source, items[pos].line, "expected an operator in the arithmetic");
        }
        ++pos;
        float rhs;
        if (!EvalTerm(items, pos, context, line, rhs))
        {
            return false;
        }
        result = plus ? result + rhs : result - rhs;
    }
    return true;
}

bool RubySceneImporter::EvalTerm(const std::vector<RsgExpression>& items, std::size_t& pos, Context& context,
                                 int line, float& result)
{
    if (!EvalFactor(items, pos, context, line, result))
    {
        return false;
    }
    while (pos < items.size() && (IsAtom(items[pos], "*") || IsAtom(items[pos], "/")))
    {
        const bool times = IsAtom(items[pos], "*");
        const int opLine = items[pos].line;
        ++pos;
        float rhs;
        if (!EvalFactor(items, pos, context, line, rhs))
        {
            return false;
        }
        // Division by exactly zero is refused here; other non-finite results are caught below.
        if (!times && rhs == 0.0f)
        {
            return Fail(context.source, opLine, "division by zero");
        }
        result = times ? result * rhs : result / rhs;
    }
    // Checked once per term, after all its factors, and reported at the line of the enclosing
    // list.
    if (!std::isfinite(result))
    {
        return Fail(context.source, line, "the arithmetic overflows");
    }
    return true;
}

bool RubySceneImporter::EvalFactor(const std::vector<RsgExpression>& items, std::size_t& pos, Context& context,
                                   int line, float& result)
{
    if (pos >= items.size())
    {
        return Fail(context.source, line, "missing operand in the arithmetic");
    }
    const RsgExpression& item = items[pos++];
    if (item.isList)
    {
        // A nested list is a parenthesised subexpression whose leading eval is optional, so (eval
        // (1 + 2) * 3) and (eval (eval 1 + 2) * 3) both give 9.
        return EvalArithmetic(item.items, Head(item) == "eval" ? 1 : 0, context, item.line, result);
    }
    // A bare - here is unary minus on the next factor. So (eval - 2 * 3) reads as (-2) * 3, giving
    // -6, and (eval 2 - - 3) gives 5.
    if (item.atom == "-")
    {
        if (!EvalFactor(items, pos, context, line, result))
        {
            return false;
        }
        result = -result;
        return true;
    }
    // Other atoms go through EvalValue, so numbers and $variables work, while a word or a variable
    // holding text fails in ToFloat.
    Value value;
    if (!EvalValue(item, context, value))
    {
        return false;
    }
    if (!ToFloat(value, result))
    {
        return Fail(context.source, item.line, "'" + item.atom + "' is not a number");
    }
    return true;
}

std::shared_ptr<zeitgeist::Class> RubySceneImporter::FindClass(const std::string& name) const
{
    // Names the core resolves directly win. Only bare names without '/' fall back to the
    // depth-first search of the class directory.
    if (auto cls = mCore->GetClass(name))
    {
        return cls;
    }
    if (name.find('/') != std::string::npos)
    {
        return nullptr;
    }
    auto classes = std::dynamic_pointer_cast<zeitgeist::Node>(mCore->Get(kClassRoot));
    return classes ? FindClassBelow(*classes, name) : nullptr;
}

bool RubySceneImporter::Fail(const std::string& source, int line, const std::string& message) const
{
    // With no core, null is passed to LogServer::Of; Transaction reports a missing core through
    // this path.
    auto& log = zeitgeist::LogServer::Of(mCore ? mCore->GetLogServer() : nullptr).Error();
    log << "(RubySceneImporter) ERROR: " << source;
    if (line > 0)
    {
        log << ":" << line;
    }
    log << ": " << message << "\n";
    return false;
}

} // namespace oxygen
