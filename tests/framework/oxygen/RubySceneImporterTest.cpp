/*
 * Tests the scene importer, which reads an RSG scene (the header list `(RSG 0 1)` followed by a
 * single list of statements) and builds nodes below a given parent. The fixture sends text through
 * ImportText under the name "test.rsg", so every error message starts with that name. It also
 * writes scene files to a temporary directory and deletes them when the test ends. A parameterised
 * table of bad scenes checks that each failure reports "file:line: message" and leaves the scene's
 * child count as it was. The last test cuts and garbles the robot model and checks that every
 * variant either imports or fails without leaving nodes behind.
 */
#include "SceneFixture.h"

#include "oxygen/Body.h"
#include "oxygen/BoxCollider.h"
#include "oxygen/HingeJoint.h"
#include "oxygen/RubySceneImporter.h"
#include "support/SaltMatchers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace
{

using oxygen::RubySceneImporter;
using oxygen::Transform;
using salt::Vector3f;

// Adds to the scene fixture an importer bound to the same core, plus a record of the temporary
// files to delete.
class RubySceneImporterTest : public SceneFixture
{
protected:
    RubySceneImporterTest() : importer(core) {}

    // Deletes every file that WriteFile created; the result of std::remove is ignored, so a file
    // that has already gone does no harm.
    ~RubySceneImporterTest() override
    {
        for (const auto& file : tempFiles)
        {
            std::remove(file.c_str());
        }
    }

    // Builds below the fixture's scene. The text is imported as if it came from "test.rsg", which
    // is the prefix the error tests search for. Without values the scene must have no templ
    // statement.
    bool Import(const std::string& text, const zeitgeist::ParameterList& values = zeitgeist::ParameterList())
    {
        return importer.ImportText(text, "test.rsg", scene, values);
    }

    /** Writes a scene file to a temporary path and returns the path. */
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        // The process id in the name keeps test processes that run in parallel from writing over
        // each other's files in the shared temp directory.
        const std::string path = ::testing::TempDir() + "scene_" + std::to_string(getpid()) + "_" + name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before any importer reads it.
        std::ofstream(path) << text;
        tempFiles.push_back(path);
        return path;
    }

    std::string ReadDataFile(const std::string& name) const
    {
        // The name is resolved through the fixture's file server. If nothing is found the stream
        // stays closed and the result is empty, which is why the fuzz test asserts a minimum size.
        std::ifstream in(files->Locate(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    RubySceneImporter importer;
    std::vector<std::string> tempFiles;
};

// The three values fill `templ $Name $Count $Half` in order: "arm", 2 and 0.5. So $Offset is 2 *
// (0.5 + 1) - -1 = 4, y is -0.5, and z is 2 / 4 * 2 = 1. That z only comes out as 1 if the
// division is not done in integers.
TEST_F(RubySceneImporterTest, BuildsNodesFromStatementsTemplatesAndArithmetic)
{
    zeitgeist::ParameterList values;
    values.AddValue("arm");
    values.AddValue(2);
    values.AddValue(0.5f);
    const std::string scene = R"(; a comment
(RSG 0 1)
(
 (templ $Name $Count $Half)
 (def $Offset (eval $Count * ($Half + 1) - -1))   ; 4
 (nd Transform
  (setLocalPos $Offset (eval - $Half) (eval $Count / 4 * 2))
  (setName $Name)
  (nd oxygen/Transform (setName inner) (setLocalPos 0 0 1e-1))
  (nd Transform)
  (nd Transform))
)
)";
    ASSERT_TRUE(Import(scene, values)) << errors.str();
    // A successful import must also leave the error stream empty.
    EXPECT_EQ("", errors.str());

    auto arm = Get<Transform>("/usr/scene/arm");
    ASSERT_TRUE(arm);
    EXPECT_EQ(Vector3f(4, -0.5f, 1), arm->GetWorldTransform().Pos());
    auto inner = Get<Transform>("/usr/scene/arm/inner");
    ASSERT_TRUE(inner);
    // The inner node's local z of 1e-1 adds to the arm's z of 1, giving 1.1.
    EXPECT_NEAR(1.1f, inner->GetWorldTransform().Pos().z(), 1e-6f);
    // unnamed nodes are named after their class
    EXPECT_TRUE(Get<Transform>("/usr/scene/arm/Transform"));
    // The node named "inner" does not claim a class name, so the two unnamed Transforms become
    // "Transform" and then "Transform1".
    EXPECT_TRUE(Get<Transform>("/usr/scene/arm/Transform1"));
}

// The same file is imported twice with different template values: "small" directly below the scene
// and "big" inside "group". Each import gets its own $Name and $Size.
TEST_F(RubySceneImporterTest, ImportsFilesWithTheirTemplateValues)
{
    const std::string box = WriteFile("box.rsg", R"((RSG 0 1)
(
 (templ $Name $Size)
 (nd Transform
  (setName $Name)
  (nd BoxCollider (setBoxLengths $Size $Size $Size)))
))");
    const std::string outer = WriteFile("outer.rsg", "(RSG 0 1)\n(\n (importScene " + box + " small 0.5)\n (nd Transform (setName group)\n  (importScene " + box + " big 2))\n)\n");

    // Import takes a path, unlike ImportText, so the paths of nested importScene statements are
    // resolved as given.
    ASSERT_TRUE(importer.Import(outer, scene, zeitgeist::ParameterList())) << errors.str();

    auto small = Get<oxygen::BoxCollider>("/usr/scene/small/BoxCollider");
    auto big = Get<oxygen::BoxCollider>("/usr/scene/group/big/BoxCollider");
    ASSERT_TRUE(small && big);
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), small->GetBoxLengths());
    EXPECT_EQ(Vector3f(2, 2, 2), big->GetBoxLengths());
}

// One failing scene: its text, the line the error must name, and a piece of the message that
// follows "test.rsg:<line>: ".
struct BadScene
{
    const char* text;
    int line;
    const char* message;
};

class RubySceneImporterErrorTest : public RubySceneImporterTest, public ::testing::WithParamInterface<BadScene>
{
};

// Each bad scene must fail, report its file and line, and leave the scene with as many children as
// it had before.
TEST_P(RubySceneImporterErrorTest, NamesFileAndLineAndLeavesTheTreeAsItWas)
{
    const BadScene& bad = GetParam();
    const auto childrenBefore = scene->GetChildren().size();

    EXPECT_FALSE(Import(bad.text));

    const std::string expected = "test.rsg:" + std::to_string(bad.line) + ": " + bad.message;
    EXPECT_NE(std::string::npos, errors.str().find(expected)) << "expected '" << expected << "' in: " << errors.str();
    EXPECT_EQ(childrenBefore, scene->GetChildren().size());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RubySceneImporterErrorTest,
    ::testing::Values(
        BadScene{"", 1, "empty scene file"},
        BadScene{"(nd Transform)", 1, "expected the header (RSG 0 1)"},
        BadScene{"\n(RSG 0 2)\n()", 2, "expected the header (RSG 0 1)"},
        BadScene{"(RSG 0 1)", 1, "expected the scene as one list after the header"},
        BadScene{"(RSG 0 1)\n()\n(nd Transform)", 3, "unexpected text after the scene"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (setName a)\n", 5, "unexpected end of file: the list opened on line 3"},
        BadScene{"(RSG 0 1)\n(\n)\n)", 4, "unexpected ')'"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform (setName \"a\")))", 3, "quoted strings are not supported"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform)\n (nd Teapot))", 4, "unknown class 'Teapot'"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (setColour 1 0 0)))", 4, "class 'Transform' has no function 'setColour'"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (setLocalPos 1 2)))", 4, "'setLocalPos' failed"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (setLocalPos 1 2 x)))", 4, "'setLocalPos' failed"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform (setLocalPos $x 0 0)))", 3, "undefined variable $x"},
        BadScene{"(RSG 0 1)\n(\n (def $a 0)\n (def $b (eval 1 / $a)))", 4, "division by zero"},
        BadScene{"(RSG 0 1)\n(\n (def $b (eval 1 + name)))", 3, "'name' is not a number"},
        BadScene{"(RSG 0 1)\n(\n (def $b (eval 1 +)))", 3, "missing operand"},
        BadScene{"(RSG 0 1)\n(\n (def $b (eval 1 2)))", 3, "expected an operator"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform (setLocalPos (1 2) 0 0)))", 3, "a list as a value must be (eval ...)"},
        BadScene{"(RSG 0 1)\n(\n (templ $a))", 3, "the scene takes 1 template values, 0 given"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (templ $a)))", 4, "templ belongs at the top of the scene"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (setName a)\n  (setName b)))", 5, "setName given twice"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform (setName a))\n (nd Transform (setName a)))", 4, "a node 'a' exists already"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform (setName ../a)))", 3, "'../a' is no node name"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (nd Body\n   (nd Transform))))", 5, "'Body' cannot hold child nodes"},
        BadScene{"(RSG 0 1)\n(\n (setLocalPos 0 0 0))", 3, "unknown statement 'setLocalPos'"},
        BadScene{"(RSG 0 1)\n(\n 42)", 3, "expected a statement"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform (importScene rsg/none.rsg)))", 3,
                 "cannot find or read the scene file 'rsg/none.rsg'"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (nd HingeJoint\n   (setAnchor 0 0 0))))", 5, "'setAnchor' failed"},
        BadScene{"(RSG 0 1)\n(\n (nd Transform\n  (nd HingeJoint\n   (attach ../Body ../../x/Body))))", 5,
                 "'attach' failed"}));

TEST_F(RubySceneImporterTest, TemplateValuesForASceneWithoutTemplateAreAnError)
{
    zeitgeist::ParameterList values;
    values.AddValue(1);
    EXPECT_FALSE(Import("(RSG 0 1)\n(\n (nd Transform))", values));
    EXPECT_NE(std::string::npos, errors.str().find("test.rsg:2: the scene takes no template values"));
    EXPECT_FALSE(core->Get("/usr/scene/Transform"));
}

TEST_F(RubySceneImporterTest, ErrorInAnImportedFileNamesThatFile)
{
    const std::string inner = WriteFile("inner.rsg", "(RSG 0 1)\n(\n (nd Transform\n  (nd Box)))\n");
    const std::string outer = WriteFile("outer.rsg", "(RSG 0 1)\n(\n (nd Transform (setName kept))\n (importScene " +
                                                         inner + "))\n");

    EXPECT_FALSE(importer.Import(outer, scene, zeitgeist::ParameterList()));

    EXPECT_NE(std::string::npos, errors.str().find(inner + ":4: unknown class 'Box'")) << errors.str();
    EXPECT_FALSE(core->Get("/usr/scene/kept")) << "the failed import is taken back whole";
}

TEST_F(RubySceneImporterTest, SceneImportingItselfStopsWithAnError)
{
    // The path is built exactly the way WriteFile builds it for "self.rsg", so the file's
    // importScene statement names the file itself.
    const std::string path = ::testing::TempDir() + "scene_" + std::to_string(getpid()) + "_self.rsg";
    WriteFile("self.rsg", "(RSG 0 1)\n(\n (nd Transform\n  (importScene " + path + ")))\n");

    EXPECT_FALSE(importer.Import(path, scene, zeitgeist::ParameterList()));

    // The import stops at a depth limit and reports the line of the importScene statement; an
    // endless recursion never happens.
    EXPECT_NE(std::string::npos, errors.str().find(path + ":4: scenes imported too deeply"));
    EXPECT_TRUE(scene->GetChildren().empty());
}

TEST_F(RubySceneImporterTest, DeeplyNestedListsAreRefused)
{
    EXPECT_FALSE(Import("(RSG 0 1)\n(\n" + std::string(100000, '(')));
    EXPECT_NE(std::string::npos, errors.str().find("test.rsg:3: lists nested too deeply"));
}

TEST_F(RubySceneImporterTest, MissingFileIsAnError)
{
    EXPECT_FALSE(importer.Import("rsg/none.rsg", scene, zeitgeist::ParameterList()));
    // A file that cannot be found has no line, so the message follows the path directly.
    EXPECT_NE(std::string::npos, errors.str().find("rsg/none.rsg: cannot find or read the scene file"));
}

/** Every cut of the robot model, and garbled copies of it, import or fail with a
 *  message; none crashes, and a failure leaves nothing behind. */
TEST_F(RubySceneImporterTest, TruncatedAndGarbledFilesFailCleanly)
{
    const std::string text = ReadDataFile("rsg/agent/nao/nao.rsg");
    // Guards against a data file that could not be located, which would make both loops trivial.
    ASSERT_GT(text.size(), 1000u);
    // The imports go below a separate Transform, so that the fixture scene's other children do not
    // enter the emptiness check.
    auto aspect = AddTransform("aspect", Vector3f());

    // The error stream is reset before each variant. A successful import is unlinked again, so the
    // next one starts empty. A failure must name a ".rsg:" location and leave no children.
    auto importOnce = [&](const std::string& variant) {
        errors.str("");
        if (importer.ImportText(variant, "nao.rsg", aspect, zeitgeist::ParameterList()))
        {
            aspect->UnlinkChildren();
            return;
        }
        EXPECT_NE(std::string::npos, errors.str().find(".rsg:")) << errors.str();
        EXPECT_TRUE(aspect->GetChildren().empty());
    };

    // Takes every 11th prefix, beginning with the empty text at cut 0.
    for (std::size_t cut = 0; cut < text.size(); cut += 11)
    {
        importOnce(text.substr(0, cut));
    }
    // The fixed seed makes the same garbled variants come up on every run.
    std::mt19937 random(7);
    // The last index used is sizeof - 2, so the terminating NUL is never written into a variant.
    const char garbage[] = "()$ \n;\"x9.-";
    for (int i = 0; i < 200; ++i)
    {
        std::string variant = text;
        for (int n = 0; n < 3; ++n)
        {
            // Three positions, which may coincide, are overwritten with a character from garbage.
            variant[random() % variant.size()] = garbage[random() % (sizeof(garbage) - 1)];
        }
        importOnce(variant);
    }
    // Steps the scene once all variants have been imported and removed.
    Simulate(0.1f);
}

} // namespace
