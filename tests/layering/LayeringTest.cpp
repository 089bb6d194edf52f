// Holds the layering of the source tree: each layer only looks down.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const fs::path kRoot = ZARVON_SOURCE_DIR;

struct SourceLine
{
    std::string where; // file:line, relative to the source root
    std::string text;
};

bool IsSource(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp";
}

/** Every line of every source file under folder (relative to the source root). */
std::vector<SourceLine> LinesUnder(const fs::path& folder, const std::regex& fileFilter = std::regex(".*"))
{
    std::vector<SourceLine> lines;
    if (!fs::exists(kRoot / folder))
        return lines;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder))
        if (entry.is_regular_file() && IsSource(entry.path()) &&
            std::regex_match(entry.path().filename().string(), fileFilter))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
    {
        std::ifstream in(file);
        // once per file: it looks up every folder on the way
        const std::string name = fs::relative(file, kRoot).string();
        std::string text;
        for (int n = 1; std::getline(in, text); ++n)
            lines.push_back({name + ":" + std::to_string(n), text});
    }
    return lines;
}

/** The quoted include on a line, or "" when there is none. */
std::string QuotedInclude(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    // the tree's lines are many and the regex slow under the sanitizers: it reads only candidates
    if (line.find("include") == std::string::npos)
        return std::string();
    std::smatch m;
    return std::regex_search(line, m, include) ? m[1].str() : std::string();
}

/** Where a quoted include resolves, as the build's include path finds it:
 *  next to the including file, then the framework folder, then the source root. */
fs::path Resolve(const std::string& where, const std::string& header)
{
    const fs::path including = kRoot / where.substr(0, where.rfind(':'));
    for (const fs::path& base : {including.parent_path(), kRoot / "framework", kRoot})
        if (fs::exists(base / header))
            return fs::relative(fs::weakly_canonical(base / header), kRoot);
    return {};
}

std::string TopFolders(const fs::path& p, int depth)
{
    std::string out;
    int n = 0;
    for (auto it = p.begin(); it != p.end() && n < depth; ++it, ++n)
        out += (n ? "/" : "") + it->string();
    return out;
}

/** Lists the includes of the files under folder that resolve outside allowed folders. */
std::string IncludesOutside(const fs::path& folder, const std::set<std::string>& allowed, int depth)
{
    std::string offences;
    for (const auto& line : LinesUnder(folder))
    {
        const std::string header = QuotedInclude(line.text);
        if (header.empty())
            continue;
        const fs::path target = Resolve(line.where, header);
        if (target.empty() || !allowed.count(TopFolders(target, depth)))
            offences += line.where + ": includes \"" + header + "\"" +
                        (target.empty() ? " (not found)" : " (" + target.string() + ")") + "\n";
    }
    return offences;
}

} // namespace

TEST(Layering, FrameworkIncludesNoSystemHeader)
{
    ASSERT_TRUE(fs::exists(kRoot / "framework")) << "no framework folder under " << kRoot;
    const std::set<std::string> framework = {"framework"};
    EXPECT_EQ(IncludesOutside("framework", framework, 1), "");
}

TEST(Layering, UtilsNeedsOnlyTheMathsAndTheObjectTree)
{
    const std::set<std::string> allowed = {"utils", "framework/salt", "framework/zeitgeist"};
    std::string offences;
    for (const auto& line : LinesUnder("utils"))
    {
        const std::string header = QuotedInclude(line.text);
        if (header.empty())
            continue;
        const fs::path target = Resolve(line.where, header);
        const std::string top = TopFolders(target, target.begin()->string() == "framework" ? 2 : 1);
        if (!allowed.count(top))
            offences += line.where + ": includes \"" + header + "\"\n";
    }
    EXPECT_EQ(offences, "");
}

TEST(Layering, TheSkillsLookDownToTheWorldModelAloneAndItToNeither)
{
    const auto reaches = [](const fs::path& folder, const std::string& prefix, const std::string& except) {
        std::string offences;
        for (const auto& line : LinesUnder(folder))
        {
            const std::string header = QuotedInclude(line.text);
            const std::string target = header.empty() ? "" : Resolve(line.where, header).string();
            if (target.rfind(prefix, 0) == 0 && (except.empty() || target.rfind(except, 0) != 0))
                offences += line.where + ": includes \"" + header + "\"\n";
        }
        return offences;
    };
    EXPECT_EQ(reaches("skill", "agent/", "agent/worldmodel/"), "");
    EXPECT_EQ(reaches("agent/worldmodel", "agent/", "agent/worldmodel/"), "");
    EXPECT_EQ(reaches("agent/worldmodel", "skill/", ""), "");
}

TEST(Layering, SkillsAndTacticOnlyQueryTheWorldModel)
{
    // A query reads: Get..., Is..., Adjust... Anything else called on the world
    // model from a skill or the decisions would change it.
    static const std::regex call(R"(mWM\s*->\s*([A-Za-z_]\w*)\s*\()");
    static const std::regex query("^(Get|Is|Adjust).*");
    std::vector<SourceLine> lines = LinesUnder("skill");
    for (const auto& more : {LinesUnder("agent", std::regex("(Tactic|OppModel).*")),
                             LinesUnder("variants/three-player", std::regex("Tactic.*"))})
        lines.insert(lines.end(), more.begin(), more.end());
    ASSERT_FALSE(lines.empty());
    std::string offences;
    for (const auto& line : lines)
        for (std::sregex_iterator it(line.text.begin(), line.text.end(), call), end; it != end; ++it)
            if (!std::regex_match((*it)[1].str(), query))
                offences += line.where + ": calls WorldModel::" + (*it)[1].str() + "\n";
    EXPECT_EQ(offences, "");
}

TEST(Layering, ThreePlayerSourcesAreReachedOnlyThroughTheFunctionsTheyReplace)
{
    // The three-player build links these definitions in place of the standard
    // build's; nothing else may come from there.
    static const std::set<std::string> replaced = {
        "MakeObjectNameTable",           "TrainControl::RestartThinkClock",
        "Behavior::GoalFormationAttack", "Behavior::KickOffFormationAttack",
        "Tactic::SupportDecision",       "Tactic::GoalieDecision"};
    static const std::regex definition(R"(^[A-Za-z_][\w:<>,\s\*&]*?\b([A-Za-z_][\w:]*)\s*\()");
    static const std::regex anonymousOpen(R"(^namespace\s*(\{.*)?$)");

    std::string offences;
    const fs::path variant = "variants/three-player";
    ASSERT_TRUE(fs::exists(kRoot / variant));
    // helpers inside an anonymous namespace are the file's own
    bool inAnonymous = false;
    long depth = 0;
    std::string file;
    for (const auto& line : LinesUnder(variant))
    {
        const std::string where = line.where.substr(0, line.where.rfind(':'));
        if (where != file)
            file = where, inAnonymous = false, depth = 0;
        if (!inAnonymous && std::regex_match(line.text, anonymousOpen))
            inAnonymous = true, depth = 0;
        if (inAnonymous)
        {
            const bool opened = depth > 0;
            depth += std::count(line.text.begin(), line.text.end(), '{') -
                     std::count(line.text.begin(), line.text.end(), '}');
            if ((opened || depth > 0) && depth <= 0)
                inAnonymous = false;
            continue;
        }
        std::smatch m;
        if (!line.text.empty() && line.text.back() != ';' && std::regex_search(line.text, m, definition) &&
            !replaced.count(m[1].str()))
            offences += line.where + ": defines " + m[1].str() + "\n";
    }
    for (const auto& folder : {"app", "control", "network", "plugin", "oxygen", "trainserver", "utils", "agent",
                               "skill", "framework", "tools", "tests", "bench"})
        for (const auto& line : LinesUnder(folder))
        {
            const std::string header = QuotedInclude(line.text);
            if (!header.empty() && TopFolders(Resolve(line.where, header), 1) == "variants")
                offences += line.where + ": includes \"" + header + "\"\n";
        }
    EXPECT_EQ(offences, "");
}
