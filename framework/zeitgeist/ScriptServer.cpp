#include "zeitgeist/ScriptServer.h"

#include "zeitgeist/Core.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/FileServer.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/ParameterList.h"

#include <climits>
#include <csignal>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Last: Ruby's headers define macros that may clash with the standard library's.
#include <ruby.h>

namespace zeitgeist
{

namespace
{
const char* const kLogPrefix = "(ScriptServer) ERROR: ";
const char* const kEvalFileName = "(eval)";
const char* const kObjectClassName = "ZeitgeistObject";
// Deeper nested arrays (a self-containing one, say) are refused as arguments.
const int kMaxListDepth = 32;

// The script server whose Run or Eval is executing: the one Ruby's global functions act on.
ScriptServer* sActive = nullptr;

// The Ruby class of the tree objects handed to scripts.
VALUE sObjectClass = Qnil;

class ActiveServer
{
public:
    explicit ActiveServer(ScriptServer* server) : mPrevious(sActive) { sActive = server; }
    ~ActiveServer() { sActive = mPrevious; }
    ActiveServer(const ActiveServer&) = delete;
    ActiveServer& operator=(const ActiveServer&) = delete;

private:
    ScriptServer* mPrevious;
};

// ---------------------------------------------------------------- conversions

VALUE NewString(const std::string& text)
{
    return rb_utf8_str_new(text.data(), static_cast<long>(text.size()));
}

std::string ToString(VALUE string)
{
    return std::string(RSTRING_PTR(string), static_cast<std::size_t>(RSTRING_LEN(string)));
}

/** The text of a String or Symbol; false for any other value. */
bool ToText(VALUE value, std::string& out)
{
    if (RB_SYMBOL_P(value))
    {
        value = rb_sym2str(value);
    }
    if (!RB_TYPE_P(value, T_STRING))
    {
        return false;
    }
    out = ToString(value);
    return true;
}

/** The script value of nil, true, false, an Integer in int range, a Float, a String or a Symbol. */
bool ToScriptValue(VALUE value, ScriptValue& out)
{
    if (NIL_P(value))
    {
        out = std::monostate();
        return true;
    }
    if (value == Qtrue || value == Qfalse)
    {
        out = value == Qtrue;
        return true;
    }
    if (RB_FIXNUM_P(value))
    {
        const long number = FIX2LONG(value);
        if (number < INT_MIN || number > INT_MAX)
        {
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    if (RB_FLOAT_TYPE_P(value))
    {
        out = static_cast<float>(RFLOAT_VALUE(value));
        return true;
    }
    std::string text;
    if (ToText(value, text))
    {
        out = std::move(text);
        return true;
    }
    return false;
}

/** Why value could not be converted, for messages. */
std::string Unconvertible(VALUE value)
{
    if (RB_INTEGER_TYPE_P(value))
    {
        return "Integer outside the int range";
    }
    return rb_obj_classname(value);
}

/** Appends value to list, an Array as a nested list. On failure culprit is the value that has no
 *  parameter form: one without script value or an Array nested too deep. */
bool AddParameter(ParameterList& list, VALUE value, int depth, VALUE& culprit)
{
    if (RB_TYPE_P(value, T_ARRAY))
    {
        if (depth >= kMaxListDepth)
        {
            culprit = value;
            return false;
        }
        ParameterList& nested = list.AddList();
        for (long i = 0; i < RARRAY_LEN(value); ++i)
        {
            if (!AddParameter(nested, RARRAY_AREF(value, i), depth + 1, culprit))
            {
                return false;
            }
        }
        return true;
    }
    ScriptValue scalar;
    if (!ToScriptValue(value, scalar) || std::holds_alternative<std::monostate>(scalar))
    {
        culprit = value;
        return false;
    }
    std::visit(
        [&list](const auto& v) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
            {
                list.AddValue(v);
            }
        },
        scalar);
    return true;
}

struct RubyValue
{
    VALUE operator()(std::monostate) const { return Qnil; }
    VALUE operator()(bool value) const { return value ? Qtrue : Qfalse; }
    VALUE operator()(int value) const { return INT2NUM(value); }
    VALUE operator()(float value) const { return rb_float_new(value); }
    VALUE operator()(const std::string& value) const { return NewString(value); }
};

// ---------------------------------------------------------------- errors raised into Ruby

VALUE MakeError(VALUE errorClass, const std::string& message)
{
    return rb_exc_new_str(errorClass, NewString(message));
}

VALUE ConversionError(VALUE value, const std::string& what)
{
    return MakeError(RB_INTEGER_TYPE_P(value) ? rb_eRangeError : rb_eTypeError,
                     what + " has no script value (" + Unconvertible(value) + ")");
}

/** Runs work(error) for a Ruby method written here. Raising a Ruby error skips the
 *  destructors of the C++ objects alive at that moment, and a C++ exception must
 *  not cross Ruby's frames: so work reports its failure in `error`, which is raised
 *  here once work's objects are gone. */
template <class Work> VALUE Guarded(const Work& work)
{
    VALUE error = Qnil;
    VALUE result = Qnil;
    try
    {
        result = work(error);
    }
    catch (const std::exception& e)
    {
        error = MakeError(rb_eRuntimeError, e.what());
    }
    catch (...)
    {
        error = MakeError(rb_eRuntimeError, "unknown C++ exception");
    }
    if (!NIL_P(error))
    {
        rb_exc_raise(error);
    }
    return result;
}

bool TextArgument(VALUE value, const char* function, int index, std::string& out, VALUE& error)
{
    if (ToText(value, out))
    {
        return true;
    }
    error = MakeError(rb_eTypeError, std::string(function) + ": argument " + std::to_string(index) +
                                         " must be a String, not " + rb_obj_classname(value));
    return false;
}

ScriptServer* ActiveServerOrError(VALUE& error)
{
    if (sActive == nullptr)
    {
        error = MakeError(rb_eRuntimeError, "no script server is running");
    }
    return sActive;
}

std::shared_ptr<Core> ActiveCore(VALUE& error)
{
    ScriptServer* server = ActiveServerOrError(error);
    if (server == nullptr)
    {
        return nullptr;
    }
    auto core = server->GetCore();
    if (!core)
    {
        error = MakeError(rb_eRuntimeError, "the script server has no core");
    }
    return core;
}

// ---------------------------------------------------------------- tree objects in Ruby

/** What a Ruby object of a tree object holds: the object, weakly, and its path for messages. */
struct ObjectRef
{
    std::weak_ptr<Leaf> leaf;
    VALUE path;
};

void MarkObjectRef(void* data)
{
    rb_gc_mark(static_cast<ObjectRef*>(data)->path);
}

void FreeObjectRef(void* data)
{
    auto* ref = static_cast<ObjectRef*>(data);
    ref->~ObjectRef();
    ruby_xfree(ref);
}

std::size_t ObjectRefSize(const void* /*data*/)
{
    return sizeof(ObjectRef);
}

const rb_data_type_t kObjectRefType = {"zeitgeist object",
                                       {MarkObjectRef, FreeObjectRef, ObjectRefSize, nullptr, {nullptr}},
                                       nullptr,
                                       nullptr,
                                       RUBY_TYPED_FREE_IMMEDIATELY};

VALUE Wrap(const std::shared_ptr<Leaf>& leaf)
{
    if (!leaf)
    {
        return Qnil;
    }
    const VALUE path = NewString(leaf->GetFullPath());
    // Ruby allocates the zeroed reference, so that it frees it with the wrapper
    const VALUE wrapper = rb_data_typed_object_zalloc(sObjectClass, sizeof(ObjectRef), &kObjectRefType);
    new (RTYPEDDATA_DATA(wrapper)) ObjectRef{leaf, path};
    return wrapper;
}

/** method_missing of a tree object: calls the script function of its class. */
VALUE CallScriptFunction(int argc, VALUE* argv, VALUE self)
{
    return Guarded([&](VALUE& error) -> VALUE {
        std::string name;
        if (argc < 1 || !RB_SYMBOL_P(argv[0]) || !ToText(argv[0], name))
        {
            error = MakeError(rb_eArgError, "method_missing needs a method name");
            return Qnil;
        }
        const auto* ref = static_cast<const ObjectRef*>(RTYPEDDATA_DATA(self));
        const std::string path = ToString(ref->path);
        const std::shared_ptr<Leaf> leaf = ref->leaf.lock();
        if (!leaf)
        {
            error = MakeError(rb_eRuntimeError, "cannot call '" + name + "': " + path + " no longer exists");
            return Qnil;
        }
        const auto cls = leaf->GetClass();
        if (!cls || cls->GetFunction(name) == nullptr)
        {
            error = MakeError(rb_eNoMethodError, "undefined script function '" + name + "' for " + path +
                                                     (cls ? " (" + cls->GetClassPath() + ")" : std::string()));
            return Qnil;
        }
        ParameterList in;
        for (int i = 1; i < argc; ++i)
        {
            VALUE culprit = Qnil;
            if (!AddParameter(in, argv[i], 0, culprit))
            {
                const std::string what = "argument " + std::to_string(i) + " of '" + name + "'";
                error = RB_TYPE_P(culprit, T_ARRAY)
                            ? MakeError(rb_eTypeError, what + " nests lists more than " +
                                                           std::to_string(kMaxListDepth) + " deep")
                            : ConversionError(culprit, what);
                return Qnil;
            }
        }
        ScriptValue out;
        leaf->Invoke(name, in, out);
        return std::visit(RubyValue(), out);
    });
}

// ---------------------------------------------------------------- global functions

VALUE GlobalNew(VALUE /*self*/, VALUE classPath, VALUE nodePath)
{
    return Guarded([&](VALUE& error) -> VALUE {
        std::string cls;
        std::string path;
        if (!TextArgument(classPath, "new", 1, cls, error) || !TextArgument(nodePath, "new", 2, path, error))
        {
            return Qnil;
        }
        const auto core = ActiveCore(error);
        return core ? Wrap(core->CreateContext()->New(cls, path)) : Qnil;
    });
}

VALUE GlobalGet(VALUE /*self*/, VALUE nodePath)
{
    return Guarded([&](VALUE& error) -> VALUE {
        std::string path;
        if (!TextArgument(nodePath, "get", 1, path, error))
        {
            return Qnil;
        }
        const auto core = ActiveCore(error);
        return core ? Wrap(core->Get(path)) : Qnil;
    });
}

VALUE GlobalExists(VALUE /*self*/, VALUE nodePath)
{
    return Guarded([&](VALUE& error) -> VALUE {
        std::string path;
        if (!TextArgument(nodePath, "exists", 1, path, error))
        {
            return Qnil;
        }
        const auto core = ActiveCore(error);
        return core && core->Exists(path) ? Qtrue : Qfalse;
    });
}

VALUE GlobalDelete(VALUE /*self*/, VALUE nodePath)
{
    return Guarded([&](VALUE& error) -> VALUE {
        std::string path;
        if (!TextArgument(nodePath, "delete", 1, path, error))
        {
            return Qnil;
        }
        const auto core = ActiveCore(error);
        return core && core->Delete(path) ? Qtrue : Qfalse;
    });
}

VALUE GlobalRun(VALUE /*self*/, VALUE fileName)
{
    return Guarded([&](VALUE& error) -> VALUE {
        std::string name;
        if (!TextArgument(fileName, "run", 1, name, error))
        {
            return Qnil;
        }
        ScriptServer* server = ActiveServerOrError(error);
        return server != nullptr && server->Run(name) ? Qtrue : Qfalse;
    });
}

VALUE GlobalCreateVariable(VALUE /*self*/, VALUE ns, VALUE name, VALUE value)
{
    return Guarded([&](VALUE& error) -> VALUE {
        std::string nsText;
        std::string nameText;
        if (!TextArgument(ns, "createVariable", 1, nsText, error) ||
            !TextArgument(name, "createVariable", 2, nameText, error))
        {
            return Qnil;
        }
        const std::string fullName = nsText + "." + nameText;
        ScriptValue scalar;
        if (!ToScriptValue(value, scalar) || std::holds_alternative<std::monostate>(scalar))
        {
            error = ConversionError(value, "the value of " + fullName);
            return Qnil;
        }
        ScriptServer* server = ActiveServerOrError(error);
        if (server != nullptr)
        {
            std::visit(
                [&](const auto& v) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                    {
                        server->CreateVariable(fullName, v);
                    }
                },
                scalar);
        }
        return Qnil;
    });
}

// ---------------------------------------------------------------- running Ruby

VALUE DefineScriptInterface(VALUE /*unused*/)
{
    sObjectClass = rb_define_class(kObjectClassName, rb_cObject);
    rb_gc_register_mark_object(sObjectClass);
    // wrappers come only from get and new: an empty one would refer to nothing
    rb_undef_alloc_func(sObjectClass);
    rb_define_method(sObjectClass, "method_missing", CallScriptFunction, -1);

    rb_define_global_function("new", GlobalNew, 2);
    rb_define_global_function("get", GlobalGet, 1);
    rb_define_global_function("exists", GlobalExists, 1);
    rb_define_global_function("delete", GlobalDelete, 1);
    rb_define_global_function("run", GlobalRun, 1);
    rb_define_global_function("createVariable", GlobalCreateVariable, 3);
    return Qnil;
}

/** The handling of the standard signals, as the process had it. */
std::vector<struct sigaction> SaveSignals()
{
    std::vector<struct sigaction> saved(static_cast<std::size_t>(SIGRTMIN));
    for (int number = 1; number < SIGRTMIN; ++number)
    {
        sigaction(number, nullptr, &saved[static_cast<std::size_t>(number)]);
    }
    return saved;
}

/** Ruby's start-up takes over most signals, so that SIGINT, SIGTERM and the like would
 *  only raise an exception at the next script evaluation instead of ending the process.
 *  Only the two Ruby needs itself stay Ruby's: child processes and thread wake-ups. */
void RestoreSignals(const std::vector<struct sigaction>& saved)
{
    for (int number = 1; number < SIGRTMIN; ++number)
    {
        if (number != SIGCHLD && number != SIGVTALRM)
        {
            sigaction(number, &saved[static_cast<std::size_t>(number)], nullptr);
        }
    }
}

bool StartInterpreter()
{
    if (ruby_setup() != 0)
    {
        return false;
    }
    // Ruby's own start-up: its core methods written in Ruby, encodings, load path.
    // "-e ''" keeps it from reading a program from standard input; rubygems and
    // RUBYOPT stay out of an embedded interpreter.
    static char program[] = "zarvon3d";
    static char disable[] = "--disable=all";
    static char execute[] = "-e";
    static char empty[] = "";
    char* args[] = {program, disable, execute, empty};
    int status = 0;
    if (!ruby_executable_node(ruby_options(4, args), &status))
    {
        return false;
    }
    ruby_script(program);
    return true;
}

bool StartRuby()
{
    const std::vector<struct sigaction> signals = SaveSignals();
    const bool started = StartInterpreter();
    RestoreSignals(signals);
    int state = 0;
    if (started)
    {
        rb_protect(DefineScriptInterface, Qnil, &state);
    }
    return started && state == 0;
}

/** Starts Ruby at the first call; whether it runs. */
bool RubyIsRunning()
{
    static const bool running = StartRuby();
    return running;
}

VALUE LoadFile(VALUE arg)
{
    const auto& path = *reinterpret_cast<const std::string*>(arg);
    rb_load(NewString(path), 0);
    return Qnil;
}

VALUE EvalCode(VALUE arg)
{
    const auto& code = *reinterpret_cast<const std::string*>(arg);
    const VALUE iseq = rb_funcall(rb_path2class("RubyVM::InstructionSequence"), rb_intern("compile"), 2,
                                  NewString(code), rb_str_new_cstr(kEvalFileName));
    return rb_funcall(iseq, rb_intern("eval"), 0);
}

/** "file:line: message (class)" of an exception; a syntax error's message starts with its file and line. */
VALUE DescribeError(VALUE error)
{
    const VALUE message = rb_funcall(error, rb_intern("message"), 0);
    const VALUE locations = rb_funcall(error, rb_intern("backtrace_locations"), 0);
    if (rb_obj_is_kind_of(error, rb_eSyntaxError) || !RB_TYPE_P(locations, T_ARRAY) || RARRAY_LEN(locations) == 0)
    {
        return rb_sprintf("%" PRIsVALUE " (%s)", message, rb_obj_classname(error));
    }
    const VALUE where = RARRAY_AREF(locations, 0);
    return rb_sprintf("%" PRIsVALUE ":%" PRIsVALUE ": %" PRIsVALUE " (%s)", rb_funcall(where, rb_intern("path"), 0),
                      rb_funcall(where, rb_intern("lineno"), 0), message, rb_obj_classname(error));
}

void ReportError(const ScriptServer& server, VALUE error)
{
    VALUE text = Qnil;
    if (rb_obj_is_kind_of(error, rb_eException))
    {
        int state = 0;
        text = rb_protect(DescribeError, error, &state);
        if (state != 0)
        {
            rb_set_errinfo(Qnil);
            text = Qnil;
        }
    }
    server.GetLog().Error() << kLogPrefix
                            << (RB_TYPE_P(text, T_STRING) ? ToString(text) : "a Ruby script ended abnormally")
                            << "\n";
}

/** Runs body(arg) under rb_protect with server active; a Ruby error is logged and fails the call. */
bool Protect(ScriptServer& server, VALUE (*body)(VALUE), const std::string& arg, VALUE& result)
{
    if (!RubyIsRunning())
    {
        server.GetLog().Error() << kLogPrefix << "Ruby could not be started\n";
        return false;
    }
    const ActiveServer active(&server);
    int state = 0;
    result = rb_protect(body, reinterpret_cast<VALUE>(&arg), &state);
    if (state == 0)
    {
        return true;
    }
    const VALUE error = rb_errinfo();
    rb_set_errinfo(Qnil);
    ReportError(server, error);
    return false;
}

template <class T>
bool ReadVariable(const std::map<std::string, ScriptValue>& variables, const std::string& name, T& out)
{
    const auto it = variables.find(name);
    if (it == variables.end())
    {
        return false;
    }
    const T* value = std::get_if<T>(&it->second);
    if (value == nullptr)
    {
        return false;
    }
    out = *value;
    return true;
}
} // namespace

namespace
{
const std::string kScriptFolder = "scripts/";

/** Where a relative script name was looked for, to follow "cannot find the script". */
std::string PlacesLookedIn(const FileServer* files, const std::string& fileName)
{
    if (files == nullptr || fileName.empty() || fileName.front() == '/')
    {
        return std::string();
    }
    std::string places = " (looked in";
    const char* separator = " ";
    for (const auto& directory : files->GetSearchPaths())
    {
        places += separator + directory;
        separator = ", ";
    }
    return places + " and in their " + kScriptFolder + ")";
}
} // namespace

ScriptServer::ScriptServer()
{
    RubyIsRunning();
}

ScriptServer::~ScriptServer() = default;

bool ScriptServer::Run(const std::string& fileName)
{
    const auto core = GetCore();
    const auto files = core ? core->GetFileServer() : nullptr;
    std::string path = fileName;
    if (files)
    {
        // start-up scripts are named bare ("spark.rb") and live in the scripts folder
        path = files->Locate(fileName);
        if (path.empty())
        {
            path = files->Locate(kScriptFolder + fileName);
        }
    }
    if (path.empty())
    {
        GetLog().Error() << kLogPrefix << "cannot find the script '" << fileName << "'"
                         << PlacesLookedIn(files.get(), fileName) << "\n";
        return false;
    }
    VALUE ignored = Qnil;
    return Protect(*this, LoadFile, path, ignored);
}

bool ScriptServer::Eval(const std::string& code)
{
    VALUE ignored = Qnil;
    return Protect(*this, EvalCode, code, ignored);
}

bool ScriptServer::Eval(const std::string& code, ScriptValue& result)
{
    VALUE value = Qnil;
    if (!Protect(*this, EvalCode, code, value))
    {
        return false;
    }
    ScriptValue converted;
    if (!ToScriptValue(value, converted))
    {
        GetLog().Error() << kLogPrefix << "the result of the evaluation has no script value ("
                         << Unconvertible(value) << ")\n";
        return false;
    }
    result = std::move(converted);
    return true;
}

void ScriptServer::CreateVariable(const std::string& name, int value)
{
    mVariables[name] = value;
}

void ScriptServer::CreateVariable(const std::string& name, float value)
{
    mVariables[name] = value;
}

void ScriptServer::CreateVariable(const std::string& name, bool value)
{
    mVariables[name] = value;
}

void ScriptServer::CreateVariable(const std::string& name, const std::string& value)
{
    mVariables[name] = value;
}

bool ScriptServer::GetVariable(const std::string& name, int& out) const
{
    return ReadVariable(mVariables, name, out);
}

bool ScriptServer::GetVariable(const std::string& name, float& out) const
{
    int whole = 0;
    if (ReadVariable(mVariables, name, whole))
    {
        out = static_cast<float>(whole);
        return true;
    }
    return ReadVariable(mVariables, name, out);
}

bool ScriptServer::GetVariable(const std::string& name, bool& out) const
{
    return ReadVariable(mVariables, name, out);
}

bool ScriptServer::GetVariable(const std::string& name, std::string& out) const
{
    return ReadVariable(mVariables, name, out);
}

void Class_ScriptServer::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
}

} // namespace zeitgeist

// Sanitizer builds: Ruby's collector scans the machine stack for the objects in use,
// so stack frames must stay on the real stack (no use-after-return fake stacks);
// and Ruby keeps its heap until the process ends, in memory the leak checker does
// not scan, so every block it allocated would be reported as a leak at exit.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEITGEIST_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZEITGEIST_ADDRESS_SANITIZER
#endif

#ifdef ZEITGEIST_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libruby\n";
}

// Those blocks are expected: their tally would end the error output of every run.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
