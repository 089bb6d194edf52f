/*
 * Tests the Ruby-backed ScriptServer of a zeitgeist core: typed variables, Eval and the conversion
 * of its result, running script files, and Ruby errors reported with file and line. It also covers
 * reaching the tree and calling script functions from Ruby. Class_Echo registers an Echo leaf
 * class under test/. Its functions return each kind of ScriptValue, throw, or evaluate Ruby again,
 * and Describe renders a parameter list as text so argument conversion can be compared. The
 * ScriptServerTest fixture owns a Zeitgeist instance, captures warnings and errors in mLog, and
 * removes any temporary directory that WriteScript created. The last tests use several Zeitgeist
 * instances in one process, a server without a core, and forked processes.
 */
#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/FileServer.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"
#include "zeitgeist/ScriptServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace zeitgeist;

namespace
{

// ---------------------------------------------------------------- a class with script functions

/** "int:1 float:2.5 [string:x]": the types and values of a parameter list. */
std::string Describe(const ParameterList& list)
{
    // The visitor has one overload for each kind of value a list element holds. Nested lists
    // recurse and are wrapped in brackets, for example [int:3 [string:z]].
    struct Describer
    {
        std::ostream& out;
        void operator()(bool v) const { out << "bool:" << (v ? "true" : "false"); }
        void operator()(int v) const { out << "int:" << v; }
        void operator()(float v) const { out << "float:" << v; }
        void operator()(const std::string& v) const { out << "string:" << v; }
        void operator()(const ParameterList& v) const { out << '[' << Describe(v) << ']'; }
    };
    std::ostringstream out;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        // This puts a space between elements but not before the first one, so an empty list gives
        // an empty string.
        out << (it == list.begin() ? "" : " ");
        std::visit(Describer{out}, *it);
    }
    return out.str();
}

class Echo : public Leaf
{
};

ScriptValue describe(Object* /*obj*/, const ParameterList& in)
{
    return Describe(in);
}

ScriptValue nothing(Object* /*obj*/, const ParameterList& /*in*/)
{
    return {};
}

ScriptValue answer(Object* /*obj*/, const ParameterList& /*in*/)
{
    return 42;
}

ScriptValue half(Object* /*obj*/, const ParameterList& /*in*/)
{
    return 0.5f;
}

ScriptValue yes(Object* /*obj*/, const ParameterList& /*in*/)
{
    return true;
}

ScriptValue name(Object* obj, const ParameterList& /*in*/)
{
    // The cast relies on every Echo being a Leaf. The result is the node's name in the tree.
    return static_cast<Leaf*>(obj)->GetName();
}

ScriptValue fail(Object* /*obj*/, const ParameterList& /*in*/)
{
    // The test expects this C++ exception to surface in Ruby as a RuntimeError carrying this
    // message.
    throw std::runtime_error("script function failed");
}

/** Evaluates its string argument with the script server, from inside a script. */
ScriptValue evalNested(Object* obj, const ParameterList& in)
{
    std::string code;
    auto iter = in.begin();
    // A missing or non-string argument returns false without evaluating anything.
    if (!in.AdvanceValue(iter, code))
    {
        return false;
    }
    ScriptValue result;
    // A failed nested Eval becomes false here. The server logs the error itself, and the outer
    // evaluation goes on.
    return obj->GetScript()->Eval(code, result) ? result : ScriptValue(false);
}

class Class_Echo : public Class
{
public:
    Class_Echo() : Class("Echo") {}
    void DefineClass() override
    {
        AddBaseClass("zeitgeist/Leaf");
        AddFunction("describe", &describe);
        AddFunction("nothing", &nothing);
        AddFunction("answer", &answer);
        AddFunction("half", &half);
        AddFunction("yes", &yes);
        AddFunction("name", &name);
        AddFunction("fail", &fail);
        AddFunction("evalNested", &evalNested);
    }

protected:
    std::shared_ptr<Object> CreateInstance() const override { return std::make_shared<Echo>(); }
};

// ---------------------------------------------------------------- fixture

class ScriptServerTest : public ::testing::Test
{
protected:
    ScriptServerTest()
    {
        // The core's warnings and errors go to mLog, so tests can search for the exact Ruby error
        // text.
        mCore->GetLogServer()->AddStream(&mLog, LogServer::eWarning | LogServer::eError);
        mCore->RegisterClassObject(std::make_shared<Class_Echo>(), "test/");
    }

    ~ScriptServerTest() override
    {
        if (!mDirectory.empty())
        {
            // This removes the directory only if WriteScript created one in this test.
            std::filesystem::remove_all(mDirectory);
        }
    }

    /** Writes a script into a fresh temporary directory; its absolute path. */
    std::string WriteScript(const std::string& fileName, const std::string& text)
    {
        if (mDirectory.empty())
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "zeitgeist-test-XXXXXX").string();
            // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the created
            // directory's name. On failure the test is marked failed but carries on.
            if (mkdtemp(pattern.data()) == nullptr)
            {
                ADD_FAILURE() << "cannot create a temporary directory";
            }
            mDirectory = pattern;
        }
        const std::string path = mDirectory + "/" + fileName;
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // script is run.
        std::ofstream(path) << text;
        return path;
    }

    /** Evaluates code that must succeed; its result. */
    ScriptValue Value(const std::string& code)
    {
        // The result starts as a string, so a call that leaves it untouched can be told apart from
        // a nil result.
        ScriptValue result = std::string("unset");
        EXPECT_TRUE(mScript->Eval(code, result)) << code << "\n" << mLog.str();
        return result;
    }

    bool LogHas(const std::string& text) const { return mLog.str().find(text) != std::string::npos; }

    std::ostringstream mLog; // declared first: the log writes to it until the tree is gone
    Zeitgeist mZeitgeist;
    // mCore and mScript are initialised from mZeitgeist, which is declared before them, so this
    // member order is required.
    std::shared_ptr<Core> mCore = mZeitgeist.GetCore();
    std::shared_ptr<ScriptServer> mScript = mCore->GetScriptServer();
    std::string mDirectory;
};

// ---------------------------------------------------------------- variables

TEST_F(ScriptServerTest, IsInstalledAsALeafClass)
{
    ASSERT_NE(mScript, nullptr);
    EXPECT_EQ(mCore->Get("/sys/server/script"), mScript);
    EXPECT_TRUE(mScript->GetClass()->SupportsClass("zeitgeist/Leaf"));
}

TEST_F(ScriptServerTest, VariablesKeepTheirTypeAndRefuseOtherReads)
{
    mScript->CreateVariable("T.Int", 3);
    mScript->CreateVariable("T.Float", 2.5f);
    mScript->CreateVariable("T.Bool", true);
    mScript->CreateVariable("T.String", std::string("text"));

    int whole = -1;
    float real = -1;
    bool flag = false;
    std::string text = "unchanged";
    EXPECT_TRUE(mScript->GetVariable("T.Int", whole));
    EXPECT_TRUE(mScript->GetVariable("T.Float", real));
    EXPECT_TRUE(mScript->GetVariable("T.Bool", flag));
    EXPECT_TRUE(mScript->GetVariable("T.String", text));
    EXPECT_EQ(whole, 3);
    EXPECT_FLOAT_EQ(real, 2.5f);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, "text");

    // An int variable also reads as a float, and 3 becomes 3.0f.
    EXPECT_TRUE(mScript->GetVariable("T.Int", real)) << "a float read accepts an int";
    EXPECT_FLOAT_EQ(real, 3.0f);

    whole = -1;
    real = -1;
    flag = false;
    text = "unchanged";
    // Every read of another type, or of a missing name, fails and leaves the target as it was,
    // which is checked after the loops.
    for (const char* variable : {"T.Float", "T.Bool", "T.String", "T.Missing"})
    {
        EXPECT_FALSE(mScript->GetVariable(variable, whole)) << variable;
    }
    for (const char* variable : {"T.Bool", "T.String", "T.Missing"})
    {
        EXPECT_FALSE(mScript->GetVariable(variable, real)) << variable;
    }
    for (const char* variable : {"T.Int", "T.Float", "T.String", "T.Missing"})
    {
        EXPECT_FALSE(mScript->GetVariable(variable, flag)) << variable;
    }
    for (const char* variable : {"T.Int", "T.Float", "T.Bool", "T.Missing"})
    {
        EXPECT_FALSE(mScript->GetVariable(variable, text)) << variable;
    }
    EXPECT_EQ(whole, -1);
    EXPECT_EQ(real, -1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(text, "unchanged");

    // Creating the same name again with another type replaces the variable, so the old int read
    // now fails.
    mScript->CreateVariable("T.Int", std::string("replaced"));
    EXPECT_FALSE(mScript->GetVariable("T.Int", whole));
    EXPECT_TRUE(mScript->GetVariable("T.Int", text));
    EXPECT_EQ(text, "replaced");
}

TEST_F(ScriptServerTest, ScriptsCreateVariablesOfEachType)
{
    // A symbol names a namespace or variable just as a string does, and a symbol value is stored
    // as its string.
    ASSERT_TRUE(mScript->Eval("createVariable('Ns', 'Int', -7)\n"
                              "createVariable('Ns', 'Float', 0.25)\n"
                              "createVariable('Ns', 'Bool', false)\n"
                              "createVariable(:Ns, :Symbol, :word)\n"
                              "createVariable('Ns', 'String', 'host')\n"))
        << mLog.str();
    int whole = 0;
    float real = 0;
    bool flag = true;
    std::string text;
    EXPECT_TRUE(mScript->GetVariable("Ns.Int", whole));
    EXPECT_EQ(whole, -7);
    EXPECT_TRUE(mScript->GetVariable("Ns.Float", real));
    EXPECT_FLOAT_EQ(real, 0.25f);
    EXPECT_FALSE(mScript->GetVariable("Ns.Float", whole));
    EXPECT_TRUE(mScript->GetVariable("Ns.Bool", flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(mScript->GetVariable("Ns.Symbol", text));
    EXPECT_EQ(text, "word");
    EXPECT_TRUE(mScript->GetVariable("Ns.String", text));
    EXPECT_EQ(text, "host");
}

TEST_F(ScriptServerTest, ReadingAVariableNeverRunsItsName)
{
    mScript->CreateVariable("Ns.Name", 1);
    int whole = 0;
    // None of these names is run as Ruby. Each read fails, the variable keeps its 1, and nothing
    // is logged.
    for (const char* name : {"exit", "createVariable('Ns', 'Name', 2)", "Ns.Name; raise 'x'", "Ns.Name ", "Ns", ""})
    {
        EXPECT_FALSE(mScript->GetVariable(name, whole)) << name;
    }
    EXPECT_TRUE(mScript->GetVariable("Ns.Name", whole));
    EXPECT_EQ(whole, 1);
    EXPECT_EQ(mLog.str(), "");
}

TEST_F(ScriptServerTest, CreateVariableRefusesValuesWithoutAScriptValue)
{
    struct Case
    {
        const char* code;
        const char* error;
    };
    // nil and arrays have no ScriptValue. An Integer beyond int raises RangeError. A non-string
    // name and a missing argument fail the argument checks. None of these calls creates Ns.X.
    for (const Case& c : {Case{"createVariable('Ns', 'X', nil)", "has no script value (NilClass) (TypeError)"},
                          Case{"createVariable('Ns', 'X', [1])", "has no script value (Array) (TypeError)"},
                          Case{"createVariable('Ns', 'X', 2**31)", "(Integer outside the int range) (RangeError)"},
                          Case{"createVariable('Ns', 1, 2)", "argument 2 must be a String, not Integer"},
                          Case{"createVariable('Ns', 'X')", "wrong number of arguments (given 2, expected 3)"}})
    {
        mLog.str("");
        EXPECT_FALSE(mScript->Eval(c.code)) << c.code;
        EXPECT_TRUE(LogHas(c.error)) << c.code << "\n" << mLog.str();
    }
    int whole = 0;
    EXPECT_FALSE(mScript->GetVariable("Ns.X", whole));
}

// ---------------------------------------------------------------- evaluation

TEST_F(ScriptServerTest, EvalConvertsItsResult)
{
    EXPECT_EQ(Value("nil"), ScriptValue());
    EXPECT_EQ(Value("1 < 2"), ScriptValue(true));
    EXPECT_EQ(Value("40 + 2"), ScriptValue(42));
    // -2**31 is the smallest int, so it still converts, while 2**31 in the next test does not.
    EXPECT_EQ(Value("-2**31"), ScriptValue(-2147483647 - 1));
    // Ruby floats become float ScriptValues, and symbols become strings.
    EXPECT_EQ(Value("1.0 / 4"), ScriptValue(0.25f));
    EXPECT_EQ(Value("'a' + 'b'"), ScriptValue(std::string("ab")));
    EXPECT_EQ(Value(":symbol"), ScriptValue(std::string("symbol")));
}

TEST_F(ScriptServerTest, EvalFailsOnAResultWithoutScriptValue)
{
    for (const char* code : {"[1, 2]", "2**31", "get('/sys')"})
    {
        // A failed Eval leaves the caller's result untouched.
        ScriptValue result = 7;
        EXPECT_FALSE(mScript->Eval(code, result)) << code;
        EXPECT_EQ(result, ScriptValue(7));
    }
    EXPECT_TRUE(LogHas("the result of the evaluation has no script value (Array)")) << mLog.str();
    EXPECT_TRUE(LogHas("(Integer outside the int range)")) << mLog.str();
    // A node returned by get is wrapped as a ZeitgeistObject, which has no ScriptValue either.
    EXPECT_TRUE(LogHas("(ZeitgeistObject)")) << mLog.str();
}

TEST_F(ScriptServerTest, RubyErrorsFailAndAreLoggedWithFileAndLine)
{
    struct Case
    {
        const char* code;
        const char* logged;
    };
    // Syntax errors, raises inside methods, exit and throw are all caught. Each is logged with
    // "(eval)" and the line within the evaluated text. The check after the loop shows the
    // interpreter is still usable.
    for (const Case& c : {Case{"x = (1 +", "(eval):1: syntax error"},
                          Case{"1\n2\nraise 'boom'", "(eval):3: boom (RuntimeError)"},
                          Case{"\nundefined_thing", "(eval):2: undefined local variable or method `undefined_thing'"},
                          Case{"def f\n  raise ArgumentError, 'deep'\nend\nf", "(eval):2: deep (ArgumentError)"},
                          Case{"exit 3", "(eval):1: exit (SystemExit)"},
                          Case{"throw :x", "(eval):1: uncaught throw :x (UncaughtThrowError)"}})
    {
        mLog.str("");
        ScriptValue result = 7;
        EXPECT_FALSE(mScript->Eval(c.code, result)) << c.code;
        EXPECT_EQ(result, ScriptValue(7));
        EXPECT_TRUE(LogHas(std::string("(ScriptServer) ERROR: ") + c.logged)) << c.code << "\n" << mLog.str();
    }
    EXPECT_EQ(Value("'still running'"), ScriptValue(std::string("still running")));
}

TEST_F(ScriptServerTest, EvaluationsHaveTheirOwnLocalVariables)
{
    // Each Eval has its own local scope, so local is undefined in the next one.
    ASSERT_TRUE(mScript->Eval("local = 1"));
    EXPECT_EQ(Value("defined?(local)"), ScriptValue());
}

// ---------------------------------------------------------------- running files

TEST_F(ScriptServerTest, RunExecutesAFile)
{
    // __LINE__ is 1, which shows the file runs from the first line of its own text.
    const std::string path = WriteScript("ok.rb", "createVariable('File', 'Line', __LINE__)\n");
    EXPECT_TRUE(mScript->Run(path)) << mLog.str();
    int line = 0;
    EXPECT_TRUE(mScript->GetVariable("File.Line", line));
    EXPECT_EQ(line, 1);
}

TEST_F(ScriptServerTest, ErrorsInAFileNameTheFileAndLine)
{
    const std::string raising = WriteScript("raising.rb", "# a comment\nx = 1\nraise \"bad #{x}\"\n");
    EXPECT_FALSE(mScript->Run(raising));
    // An error from a file carries the path passed to Run in place of "(eval)".
    EXPECT_TRUE(LogHas("(ScriptServer) ERROR: " + raising + ":3: bad 1 (RuntimeError)")) << mLog.str();

    const std::string broken = WriteScript("broken.rb", "x = 1\ndef f(\n");
    EXPECT_FALSE(mScript->Run(broken));
    EXPECT_TRUE(LogHas("(ScriptServer) ERROR: " + broken + ":2: syntax error")) << mLog.str();
}

TEST_F(ScriptServerTest, AMissingFileIsLoggedWithWhereItWasLookedForAndFails)
{
    EXPECT_FALSE(mScript->Run("no/such/script.rb"));
    std::string places;
    // The message lists the file server's search paths in order, joined by commas.
    for (const auto& directory : mCore->GetFileServer()->GetSearchPaths())
    {
        places += (places.empty() ? "" : ", ") + directory;
    }
    EXPECT_TRUE(LogHas("(ScriptServer) ERROR: cannot find the script 'no/such/script.rb' (looked in " + places +
                       " and in their scripts/)\n"))
        << mLog.str();
    EXPECT_FALSE(mScript->Run("/no/such/script.rb"));
    // An absolute name is looked for only where it points, so no search paths are listed.
    EXPECT_TRUE(LogHas("(ScriptServer) ERROR: cannot find the script '/no/such/script.rb'\n")) << mLog.str();
    // An empty name fails as well.
    EXPECT_FALSE(mScript->Run(""));
}

TEST_F(ScriptServerTest, RelativeNamesAreFoundThroughTheFileServer)
{
    // The relative name is resolved through the file server's search paths, and that script
    // defines Agent.Port.
    EXPECT_TRUE(mScript->Run("scripts/zarvon3d.rb")) << mLog.str();
    int port = 0;
    EXPECT_TRUE(mScript->GetVariable("Agent.Port", port));
}

TEST_F(ScriptServerTest, ScriptsRunOtherScripts)
{
    const std::string inner = WriteScript("inner.rb", "createVariable('Run', 'Inner', true)\n");
    // Inside Ruby, run returns true or false, so a missing inner script does not stop the outer
    // one.
    const std::string outer = WriteScript("outer.rb", "ok = run('" + inner +
                                                          "')\n"
                                                          "missing = run('no/such/script.rb')\n"
                                                          "createVariable('Run', 'Results', \"#{ok} #{missing}\")\n");
    ASSERT_TRUE(mScript->Run(outer)) << mLog.str();
    bool inside = false;
    std::string results;
    EXPECT_TRUE(mScript->GetVariable("Run.Inner", inside));
    EXPECT_TRUE(mScript->GetVariable("Run.Results", results));
    EXPECT_TRUE(inside);
    EXPECT_EQ(results, "true false");
}

TEST_F(ScriptServerTest, AFailingInnerRunLeavesTheOuterScriptRunning)
{
    const std::string inner = WriteScript("inner.rb", "raise 'inner'\n");
    // A raising inner file makes run return false to Ruby rather than raise, so the outer Eval
    // succeeds and its error is still logged.
    ASSERT_TRUE(mScript->Eval("createVariable('Run', 'Inner', run('" + inner + "'))")) << mLog.str();
    bool inside = true;
    EXPECT_TRUE(mScript->GetVariable("Run.Inner", inside));
    EXPECT_FALSE(inside);
    EXPECT_TRUE(LogHas(inner + ":1: inner (RuntimeError)")) << mLog.str();
}

// ---------------------------------------------------------------- the tree from Ruby

TEST_F(ScriptServerTest, ScriptsCreateFindAndDeleteNodes)
{
    // new normalises the doubled slash, creates /usr/test as needed, and returns the wrapped node,
    // whose name is Echo's script function.
    EXPECT_EQ(Value("new('test/Echo', '/usr/test//echo').name"), ScriptValue(std::string("echo")));
    auto echo = std::dynamic_pointer_cast<Echo>(mCore->Get("/usr/test/echo"));
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->GetParent()->GetFullPath(), "/usr/test/");

    EXPECT_EQ(Value("exists('/usr/test/echo')"), ScriptValue(true));
    EXPECT_EQ(Value("exists('/usr/test/other')"), ScriptValue(false));
    EXPECT_EQ(Value("get('/usr/test/echo').name"), ScriptValue(std::string("echo")));
    // get of a missing path gives nil, which converts to an empty ScriptValue.
    EXPECT_EQ(Value("get('/usr/test/other')"), ScriptValue());
    // new at a taken path returns nil rather than raising.
    EXPECT_EQ(Value("new('test/Echo', '/usr/test/echo')"), ScriptValue()) << "the path is taken";
    EXPECT_EQ(Value("new('test/Unknown', '/usr/test/x')"), ScriptValue());
    EXPECT_TRUE(LogHas("unknown class 'test/Unknown'")) << mLog.str();

    EXPECT_EQ(Value("delete('/usr/test/echo')"), ScriptValue(true));
    EXPECT_EQ(mCore->Get("/usr/test/echo"), nullptr);
    // Deleting the same path a second time returns false.
    EXPECT_EQ(Value("delete('/usr/test/echo')"), ScriptValue(false));
}

TEST_F(ScriptServerTest, ScriptFunctionsConvertArgumentsAndResults)
{
    ASSERT_TRUE(mScript->Eval("new('test/Echo', '/echo')")) << mLog.str();
    // Integers, floats, booleans, strings, symbols (as strings) and nested arrays all convert. An
    // empty array becomes an empty nested list.
    EXPECT_EQ(Value("get('/echo').describe(1, 2.5, true, false, 'x', :y, [3, ['z']], [])"),
              ScriptValue(std::string("int:1 float:2.5 bool:true bool:false string:x string:y [int:3 [string:z]] []")));
    // A call without arguments passes an empty list, so the description is empty.
    EXPECT_EQ(Value("get('/echo').describe"), ScriptValue(std::string()));
    EXPECT_EQ(Value("get('/echo').nothing"), ScriptValue());
    EXPECT_EQ(Value("get('/echo').answer + 1"), ScriptValue(43));
    // A float ScriptValue comes back into Ruby as a Float.
    EXPECT_EQ(Value("get('/echo').half.class.name"), ScriptValue(std::string("Float")));
    EXPECT_EQ(Value("get('/echo').yes"), ScriptValue(true));
    // Nothing is installed at /log, so get returns nil.
    EXPECT_EQ(Value("get('/log').nil?"), ScriptValue(true));
    // addStream belongs to the log server's class, and it is reached through the same call path as
    // Echo's functions.
    EXPECT_EQ(Value("get('/sys/server/log').addStream(':cout', 'eNone')"), ScriptValue(true))
        << "inherited functions answer too";
}

TEST_F(ScriptServerTest, ArgumentsWithoutParameterFormRaise)
{
    ASSERT_TRUE(mScript->Eval("new('test/Echo', '/echo')")) << mLog.str();
    struct Case
    {
        const char* code;
        const char* logged;
    };
    // nil, a hash, a nil deep in arrays, an int overflow and a self-containing array each raise.
    // The last is stopped by the nesting limit of 32.
    for (const Case& c :
         {Case{"get('/echo').describe(nil)", "(eval):1: argument 1 of 'describe' has no script value (NilClass) (TypeError)"},
          Case{"get('/echo').describe(1, {a: 1})", "argument 2 of 'describe' has no script value (Hash) (TypeError)"},
          Case{"get('/echo').describe([[nil]])", "(NilClass) (TypeError)"},
          Case{"get('/echo').describe(2**40)", "(Integer outside the int range) (RangeError)"},
          Case{"a = []; a << a; get('/echo').describe(a)", "argument 1 of 'describe' nests lists more than 32 deep (TypeError)"}})
    {
        mLog.str("");
        EXPECT_FALSE(mScript->Eval(c.code)) << c.code;
        EXPECT_TRUE(LogHas(c.logged)) << c.code << "\n" << mLog.str();
    }
}

TEST_F(ScriptServerTest, AnUnknownScriptFunctionRaisesNoMethodError)
{
    ASSERT_TRUE(mScript->Eval("new('test/Echo', '/echo')")) << mLog.str();
    EXPECT_FALSE(mScript->Eval("\nget('/echo').nope(nil)"));
    EXPECT_TRUE(LogHas("(eval):2: undefined script function 'nope' for /echo (test/Echo) (NoMethodError)"))
        << mLog.str();
    // The error is a NoMethodError, so Ruby code can rescue it.
    EXPECT_EQ(Value("begin; get('/echo').nope; rescue NoMethodError; 'rescued'; end"),
              ScriptValue(std::string("rescued")));
}

TEST_F(ScriptServerTest, AThrowingScriptFunctionRaisesARubyError)
{
    ASSERT_TRUE(mScript->Eval("new('test/Echo', '/echo')")) << mLog.str();
    EXPECT_FALSE(mScript->Eval("get('/echo').fail"));
    EXPECT_TRUE(LogHas("(eval):1: script function failed (RuntimeError)")) << mLog.str();
}

TEST_F(ScriptServerTest, ScriptFunctionsMayEvaluateRubyThemselves)
{
    ASSERT_TRUE(mScript->Eval("new('test/Echo', '/echo')")) << mLog.str();
    // The nested Eval runs during the outer one, and its int result, 42 * 2, comes back through
    // evalNested.
    EXPECT_EQ(Value("get('/echo').evalNested('get(\"/echo\").answer * 2')"), ScriptValue(84));
    EXPECT_EQ(Value("get('/echo').evalNested('raise \"inner\"')"), ScriptValue(false));
    EXPECT_TRUE(LogHas("(eval):1: inner (RuntimeError)")) << mLog.str();
}

TEST_F(ScriptServerTest, ADeletedNodeRaisesInsteadOfCrashing)
{
    ASSERT_TRUE(mScript->Eval("new('test/Echo', '/echo')")) << mLog.str();
    // The Ruby wrapper outlives the deleted node. A call through it raises a RuntimeError that
    // names the path.
    EXPECT_FALSE(mScript->Eval("echo = get('/echo')\ndelete('/echo')\necho.answer"));
    EXPECT_TRUE(LogHas("(eval):3: cannot call 'answer': /echo no longer exists (RuntimeError)")) << mLog.str();
}

TEST_F(ScriptServerTest, WrappersCannotBeMadeEmpty)
{
    // Neither creating a bare wrapper nor copying one is allowed, and both raise TypeError.
    EXPECT_FALSE(mScript->Eval("ZeitgeistObject.new"));
    EXPECT_FALSE(mScript->Eval("get('/sys').dup"));
    EXPECT_TRUE(LogHas("(TypeError)")) << mLog.str();
}

// ---------------------------------------------------------------- several cores in one process

TEST(ScriptServerCoresTest, GlobalFunctionsReachTheCoreOfTheRunningServer)
{
    Zeitgeist first;
    Zeitgeist second;
    // Global functions such as new act on the core of the server that evaluates them, so the node
    // exists only in first.
    ASSERT_TRUE(first.GetCore()->GetScriptServer()->Eval("new('zeitgeist/Node', '/only/first')"));
    EXPECT_TRUE(first.GetCore()->Exists("/only/first"));
    EXPECT_FALSE(second.GetCore()->Exists("/only/first"));

    first.GetCore()->GetScriptServer()->CreateVariable("Ns.Mine", 1);
    int value = 0;
    // Variables belong to each server, so second cannot see first's.
    EXPECT_FALSE(second.GetCore()->GetScriptServer()->GetVariable("Ns.Mine", value));
}

TEST(ScriptServerCoresTest, NodesOfAGoneCoreRaiseInALaterOne)
{
    {
        Zeitgeist earlier;
        // The Ruby global outlives this instance, so the later one still sees the old wrapper.
        ASSERT_TRUE(earlier.GetCore()->GetScriptServer()->Eval("$zeitgeist_test_log = get('/sys/server/log')"));
    }
    Zeitgeist later;
    std::ostringstream log;
    later.GetCore()->GetLogServer()->AddStream(&log, LogServer::eError);
    EXPECT_FALSE(later.GetCore()->GetScriptServer()->Eval("$zeitgeist_test_log.addStream(':cout', 'eNone')"));
    EXPECT_NE(log.str().find("/sys/server/log no longer exists"), std::string::npos) << log.str();
    // Clearing the global drops the stale wrapper. The stream is removed because log is destroyed
    // before later.
    EXPECT_TRUE(later.GetCore()->GetScriptServer()->Eval("$zeitgeist_test_log = nil"));
    later.GetCore()->GetLogServer()->RemoveStream(&log);
}

TEST(ScriptServerCoresTest, AServerWithoutCoreEvaluatesButCannotReachATree)
{
    // A server created directly has no core. Plain Ruby and variables still work, but tree
    // functions such as get fail.
    auto server = std::make_shared<ScriptServer>();
    ScriptValue result;
    EXPECT_TRUE(server->Eval("6 * 7", result));
    EXPECT_EQ(result, ScriptValue(42));
    EXPECT_TRUE(server->Eval("createVariable('Ns', 'Alone', 1)"));
    int value = 0;
    EXPECT_TRUE(server->GetVariable("Ns.Alone", value));
    EXPECT_FALSE(server->Eval("get('/')"));
}

// ---------------------------------------------------------------- the process around Ruby

TEST(ScriptServerProcessTest, StartingRubyLeavesTheSignalsAlone)
{
    // a fresh process for each case, so that Ruby starts inside it
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child resets the signal to its default handling, starts Ruby through Zeitgeist, then
    // raises the signal. Dying by that signal shows that starting Ruby left its handling as it
    // was, since exit(0) would be reached only if the signal had been caught or ignored.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    {
        EXPECT_EXIT(
            {
                std::signal(signalNumber, SIG_DFL);
                Zeitgeist zeitgeist;
                std::raise(signalNumber);
                std::exit(0);
            },
            ::testing::KilledBySignal(signalNumber), "")
            << strsignal(signalNumber);
    }
}

} // namespace
