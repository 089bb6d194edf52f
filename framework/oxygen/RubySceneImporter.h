#ifndef OXYGEN_RUBYSCENEIMPORTER_H
#define OXYGEN_RUBYSCENEIMPORTER_H

#include "oxygen/RsgParser.h"
#include "zeitgeist/ParameterList.h"

#include <map>
#include <memory>
#include <string>

namespace zeitgeist
{
class Class;
class Core;
class Leaf;
class Node;
} // namespace zeitgeist

namespace oxygen
{

/** Builds nodes from a scene file in the RSG S-expression format.
 *
 * A file is the header "(RSG 0 1)" followed by one list of statements:
 *   (templ $a $b ...)        names the template values the import was given (top level only)
 *   (def $name value)        defines a variable of the file
 *   (nd Class statements...) creates a node of the class (bare name or class path) below the
 *                            current one; inside it, (setName name) names it and every other
 *                            (function args...) calls a script function of its class
 *   (importScene file values...) imports another scene file below the current node
 * Values are numbers, words, $variables and (eval ...) arithmetic with + - * / and
 * parentheses as nested lists. Anything else is an error.
 *
 * Errors are logged with the file and line; a failed import leaves nothing it
 * created in the tree.
 */
class RubySceneImporter
{
public:
    /** importScene may nest this deep, which stops a file that imports itself. */
    static constexpr int kMaxImportDepth = 16;

    explicit RubySceneImporter(std::shared_ptr<zeitgeist::Core> core);

    /** Imports the file, found through the core's file server, below parent. */
    bool Import(const std::string& fileName, const std::shared_ptr<zeitgeist::Node>& parent,
                const zeitgeist::ParameterList& parameters);

    /** Imports scene text below parent; sourceName stands for the file in messages. */
    bool ImportText(const std::string& text, const std::string& sourceName,
                    const std::shared_ptr<zeitgeist::Node>& parent, const zeitgeist::ParameterList& parameters);

private:
    using Value = zeitgeist::ParameterList::Value;

    struct Context
    {
        std::string source;
        const zeitgeist::ParameterList* parameters;
        int depth;
        bool templateBound;
        std::map<std::string, Value> variables;
    };

    /** Runs import; when it fails, removes what it added below parent. */
    template <class Work> bool Transaction(const std::shared_ptr<zeitgeist::Node>& parent, Work import);

    bool ImportFile(const std::string& fileName, const std::shared_ptr<zeitgeist::Node>& parent,
                    const zeitgeist::ParameterList& parameters, int depth, const Context* caller, int line);
    bool ImportScene(const std::string& text, const std::string& source, const std::shared_ptr<zeitgeist::Node>& parent,
                     const zeitgeist::ParameterList& parameters, int depth);

    bool RunStatement(const RsgExpression& statement, Context& context, const std::shared_ptr<zeitgeist::Leaf>& current,
                      bool topLevel);
    bool BindTemplate(const RsgExpression& statement, Context& context);
    bool Define(const RsgExpression& statement, Context& context);
    bool ImportNested(const RsgExpression& statement, Context& context, const std::shared_ptr<zeitgeist::Leaf>& current);
    bool CreateNode(const RsgExpression& statement, Context& context, const std::shared_ptr<zeitgeist::Leaf>& parent);
    bool ReadNodeName(const RsgExpression& statement, Context& context, const std::shared_ptr<zeitgeist::Class>& cls,
                      const zeitgeist::Node& parent, std::string& name);
    bool Call(const RsgExpression& statement, Context& context, const std::shared_ptr<zeitgeist::Leaf>& object);

    bool EvalValue(const RsgExpression& expression, Context& context, Value& value);
    bool EvalString(const RsgExpression& expression, Context& context, std::string& text);
    bool EvalArithmetic(const std::vector<RsgExpression>& items, std::size_t begin, Context& context, int line,
                        float& result);
    bool EvalTerm(const std::vector<RsgExpression>& items, std::size_t& pos, Context& context, int line, float& result);
    bool EvalFactor(const std::vector<RsgExpression>& items, std::size_t& pos, Context& context, int line,
                    float& result);

    std::shared_ptr<zeitgeist::Class> FindClass(const std::string& name) const;
    /** Logs "source:line: message" (no line when it is 0) and returns false. */
    bool Fail(const std::string& source, int line, const std::string& message) const;

    std::shared_ptr<zeitgeist::Core> mCore;
};

} // namespace oxygen

#endif
