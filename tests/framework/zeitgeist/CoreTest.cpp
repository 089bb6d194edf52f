/*
 * Tests the object tree of a zeitgeist Core: path lookup, Install, Delete and Shutdown, class
 * objects and derivation, creating objects by class path, script functions found through base
 * classes, and CachedPath. The CoreTest fixture gives each test a fresh Core with its own
 * LogServer, whose error text lands in mLog. RecordingNode appends a line to the shared mJournal
 * on every OnLink and OnUnlink, so tests can compare the order of link events. The fixture's
 * destructor calls Shutdown, so nodes still in the tree are unlinked while the journal is alive.
 * ClassTest adds a small registered class hierarchy on top of this fixture.
 */
#include "zeitgeist/CachedPath.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/CoreContext.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <typeinfo>
#include <string>
#include <vector>

using namespace zeitgeist;

namespace
{

/** Writes what its link operations see into a shared journal. */
class RecordingNode : public Node
{
public:
    // The journal belongs to the fixture and is not owned here. The fixture's destructor shuts the
    // core down first, so the pointer stays valid for every OnUnlink.
    explicit RecordingNode(std::vector<std::string>* journal) : mJournal(journal) {}

    void OnLink() override
    {
        const auto parent = GetParent();
        // A Node's full path ends in a slash, as the expected journal lines show. The parent part
        // is left out when there is no parent.
        mJournal->push_back("link " + GetName() + " at " + GetFullPath() + (parent ? " parent " + parent->GetFullPath() : ""));
    }
    void OnUnlink() override { mJournal->push_back("unlink " + GetFullPath()); }

private:
    std::vector<std::string>* mJournal;
};

// Other is a Leaf outside the test hierarchy. It is registered with the "/" prefix and used to
// show that SupportsClass rejects unrelated classes.
class Other : public Leaf
{
};

class CoreTest : public ::testing::Test
{
protected:
    CoreTest()
    {
        mCore->SetLogServer(mLogServer);
        // Only errors are captured. The refusal and unknown-class messages searched for below are
        // written at this priority.
        mLogServer->AddStream(&mLog, LogServer::eError);
    }
    // This runs before the members are destroyed, so the OnUnlink calls made by Shutdown still
    // find mJournal.
    ~CoreTest() override { mCore->Shutdown(); }

    std::shared_ptr<RecordingNode> Recording() { return std::make_shared<RecordingNode>(&mJournal); }

    std::ostringstream mLog;
    std::vector<std::string> mJournal;
    std::shared_ptr<LogServer> mLogServer = std::make_shared<LogServer>();
    std::shared_ptr<Core> mCore = Core::Create();
};

TEST_F(CoreTest, PathsIgnoreEmptySegmentsAndFollowDots)
{
    auto server = std::make_shared<Node>();
    ASSERT_TRUE(mCore->Install(server, "/sys/server/trainserver"));

    // Empty segments, a missing leading slash, a trailing slash, "." and ".." all resolve to the
    // same installed node.
    for (const char* path : {"/sys/server/trainserver", "/sys/server//trainserver", "//sys///server/trainserver/",
                             "sys/server/trainserver", "/sys/./server/../server/trainserver"})
    {
        EXPECT_EQ(mCore->Get(path), server) << path;
    }
    EXPECT_EQ(mCore->Get("/"), mCore->GetRoot());
    // A relative path is resolved from the given start node, here /sys.
    EXPECT_EQ(mCore->Get("server/trainserver", mCore->Get("/sys")), server);
    EXPECT_EQ(mCore->Get("/sys/server/other"), nullptr);
    // A Node's full path ends in a slash. A Leaf's does not, as the next test shows.
    EXPECT_EQ(server->GetFullPath(), "/sys/server/trainserver/");
}

TEST_F(CoreTest, AGetThroughALeafFindsNothing)
{
    ASSERT_TRUE(mCore->Install(std::make_shared<Leaf>(), "/a/leaf"));
    EXPECT_EQ(mCore->Get("/a/leaf/child"), nullptr);
    EXPECT_EQ(mCore->Get("/a/leaf")->GetFullPath(), "/a/leaf");
}

TEST_F(CoreTest, InstallCreatesParentsAndLinksWithNameAndParentSet)
{
    auto node = Recording();
    ASSERT_TRUE(mCore->Install(node, "/usr//scene/ball"));

    // Install created the missing /usr and /usr/scene itself. The typeid check shows that
    // /usr/scene is a plain Node and not a subclass.
    auto scene = std::dynamic_pointer_cast<Node>(mCore->Get("/usr/scene"));
    ASSERT_NE(scene, nullptr);
    const Node& directory = *scene;
    EXPECT_EQ(typeid(directory), typeid(Node)) << "a plain node";
    EXPECT_EQ(node->GetName(), "ball");
    EXPECT_EQ(node->GetParent(), scene);
    EXPECT_EQ(node->GetCore(), mCore);
    // Name, parent and core are set before OnLink runs, so the journal sees them. Only the
    // installed node writes an entry, because the created parents are not RecordingNodes.
    EXPECT_EQ(mJournal, std::vector<std::string>({"link ball at /usr/scene/ball/ parent /usr/scene/"}));
}

TEST_F(CoreTest, InstallRefusesATakenPathABlockingLeafAndTheRoot)
{
    ASSERT_TRUE(mCore->Install(std::make_shared<Leaf>(), "/a/b"));
    auto second = std::make_shared<Leaf>();
    // Each refusal leaves second unlinked: the path is taken, a Leaf blocks the path beneath it,
    // and the root cannot be replaced.
    EXPECT_FALSE(mCore->Install(second, "/a/b"));
    EXPECT_FALSE(mCore->Install(second, "/a/b/c"));
    EXPECT_FALSE(mCore->Install(second, "/"));
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_NE(mLog.str().find("'/a/b' exists already"), std::string::npos) << mLog.str();
    EXPECT_NE(mLog.str().find("a leaf blocks the path '/a/b/c'"), std::string::npos) << mLog.str();
}

TEST_F(CoreTest, DeleteUnlinksDepthFirstWhileTheTreeIsIntact)
{
    ASSERT_TRUE(mCore->Install(Recording(), "/a"));
    ASSERT_TRUE(mCore->Install(Recording(), "/a/b"));
    ASSERT_TRUE(mCore->Install(Recording(), "/a/b/c"));
    ASSERT_TRUE(mCore->Install(Recording(), "/a/d"));
    // A weak pointer lets the test see that the deleted subtree is freed once the tree drops it.
    std::weak_ptr<Leaf> c = mCore->Get("/a/b/c");
    mJournal.clear();

    EXPECT_TRUE(mCore->Delete("/a"));
    // Children are unlinked before their parents, and siblings in reverse order of installation (d
    // before b). Each node still has its full path when it is unlinked.
    EXPECT_EQ(mJournal, std::vector<std::string>({"unlink /a/d/", "unlink /a/b/c/", "unlink /a/b/", "unlink /a/"}));
    EXPECT_FALSE(mCore->Exists("/a"));
    EXPECT_TRUE(c.expired());
    // Deleting a path that is gone, or deleting the root, returns false.
    EXPECT_FALSE(mCore->Delete("/a"));
    EXPECT_FALSE(mCore->Delete("/"));
}

TEST_F(CoreTest, ShutdownReleasesNodesOwnedOnlyByTheTree)
{
    ASSERT_TRUE(mCore->Install(Recording(), "/x/first"));
    ASSERT_TRUE(mCore->Install(Recording(), "/x/second"));
    std::weak_ptr<Leaf> first = mCore->Get("/x/first");
    mJournal.clear();

    mCore->Shutdown();
    // Shutdown unlinks in the same reverse order as Delete: second was installed last, so it goes
    // first.
    EXPECT_EQ(mJournal, std::vector<std::string>({"unlink /x/second/", "unlink /x/first/"}));
    EXPECT_TRUE(first.expired());
    // The root itself stays and is left with no children.
    EXPECT_TRUE(mCore->GetRoot()->GetChildren().empty());
}

TEST_F(CoreTest, ContextCreatesAndFindsRelativeToItsObject)
{
    // The "zeitgeist/" prefix makes the class path zeitgeist/Node, which New below uses.
    mCore->RegisterClassObject(std::make_shared<ConcreteClass<Node>>("Node"), "zeitgeist/");
    auto context = mCore->CreateContext();
    // An absolute path ignores the context's selection and installs at /sys/server.
    ASSERT_NE(context->New("zeitgeist/Node", "/sys/server"), nullptr);
    ASSERT_TRUE(context->Select("/sys"));
    // After Select("/sys"), relative paths in New and Get resolve from /sys.
    auto created = context->New("zeitgeist/Node", "server/child");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetFullPath(), "/sys/server/child/");
    EXPECT_EQ(context->Get("server/child"), created);
    EXPECT_FALSE(context->Select("/missing"));
    EXPECT_EQ(context->New("zeitgeist/Missing", "x"), nullptr);
    EXPECT_NE(mLog.str().find("unknown class 'zeitgeist/Missing'"), std::string::npos) << mLog.str();
}

// ---------------------------------------------------------------- classes

ScriptValue BaseName(Object* /*obj*/, const ParameterList& /*in*/)
{
    return std::string("base");
}

ScriptValue DerivedName(Object* /*obj*/, const ParameterList& /*in*/)
{
    return std::string("derived");
}

// Count returns the number of arguments, which shows that Invoke passes the caller's list through
// unchanged.
ScriptValue Count(Object* /*obj*/, const ParameterList& in)
{
    return static_cast<int>(in.GetSize());
}

class Class_Base : public Class
{
public:
    Class_Base() : Class("Base") {}
    void DefineClass() override
    {
        // Base classes are named by class path. ClassTest registers zeitgeist/Leaf so the chain
        // Abstract, Derived, Base, Leaf can be followed.
        AddBaseClass("zeitgeist/Leaf");
        AddFunction("name", &BaseName);
        AddFunction("count", &Count);
    }

protected:
    std::shared_ptr<Object> CreateInstance() const override { return std::make_shared<Leaf>(); }
};

class Class_Derived : public Class
{
public:
    Class_Derived() : Class("Derived") {}
    void DefineClass() override
    {
        AddBaseClass("test/Base");
        // Derived defines its own name, so lookup uses it first and falls back to Base only for
        // count.
        AddFunction("name", &DerivedName);
    }

protected:
    std::shared_ptr<Object> CreateInstance() const override { return std::make_shared<Leaf>(); }
};

class Class_Abstract : public Class
{
public:
    Class_Abstract() : Class("Abstract") {}
    // Abstract has no CreateInstance override, so New of this class yields null and logs that it
    // cannot create an object.
    void DefineClass() override { AddBaseClass("test/Derived"); }
};

class ClassTest : public CoreTest
{
protected:
    ClassTest()
    {
        mCore->RegisterClassObject(std::make_shared<ConcreteClass<Leaf>>("Leaf"), "zeitgeist/");
        mCore->RegisterClassObject(std::make_shared<Class_Base>(), "test/");
        mCore->RegisterClassObject(std::make_shared<Class_Derived>(), "test/");
        mCore->RegisterClassObject(std::make_shared<Class_Abstract>(), "test/");
        // Although it is registered under "/", its class path is plain "Other", as the next test
        // checks.
        mCore->RegisterClassObject(std::make_shared<ConcreteClass<Other>>("Other"), "/");
    }
};

TEST_F(ClassTest, ClassObjectsLiveUnderClassesAndKnowTheirPath)
{
    auto derived = mCore->GetClass("test/Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(mCore->Get("/classes/test/Derived"), derived);
    EXPECT_EQ(derived->GetName(), "Derived");
    EXPECT_EQ(derived->GetClassPath(), "test/Derived");
    EXPECT_EQ(mCore->GetClass("Other")->GetClassPath(), "Other");
    // GetFunctionNames lists only a class's own functions, in the order of AddFunction, and leaves
    // out inherited ones.
    EXPECT_EQ(derived->GetFunctionNames(), std::vector<std::string>({"name"}));
    EXPECT_EQ(mCore->GetClass("test/Base")->GetFunctionNames(), std::vector<std::string>({"name", "count"}));
}

TEST_F(ClassTest, DerivationIsDecidedThroughTheBasePaths)
{
    auto abstract = mCore->GetClass("test/Abstract");
    for (const char* path : {"test/Abstract", "test/Derived", "test/Base", "zeitgeist/Leaf"})
    {
        EXPECT_TRUE(abstract->SupportsClass(path)) << path;
    }
    EXPECT_FALSE(abstract->SupportsClass("Other"));
    // Derivation runs one way only: a base class does not support its derived class.
    EXPECT_FALSE(mCore->GetClass("test/Base")->SupportsClass("test/Derived"));
}

TEST_F(ClassTest, ScriptFunctionsAreFoundThroughBaseClasses)
{
    auto object = mCore->New("test/Derived");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClass(), mCore->GetClass("test/Derived"));
    EXPECT_EQ(object->GetCore(), mCore);

    ParameterList in;
    in.AddValue(1);
    in.AddValue("two");
    ScriptValue out;
    // Derived's own name answers, while count with its two arguments comes from Base.
    ASSERT_TRUE(object->Invoke("name", in, out));
    EXPECT_EQ(out, ScriptValue(std::string("derived")));
    ASSERT_TRUE(object->Invoke("count", in, out));
    EXPECT_EQ(out, ScriptValue(2));

    // A failed Invoke leaves out untouched, so it keeps the true set here.
    out = true;
    EXPECT_FALSE(object->Invoke("missing", in, out));
    EXPECT_EQ(out, ScriptValue(true));
    // A Leaf built directly, without the core, has no class object to search, so Invoke fails.
    EXPECT_FALSE(Leaf().Invoke("name", in, out));
}

TEST_F(ClassTest, AbstractAndUnknownClassesCreateNothing)
{
    EXPECT_EQ(mCore->New("test/Abstract"), nullptr);
    EXPECT_EQ(mCore->New("test/Nothing"), nullptr);
    EXPECT_NE(mLog.str().find("cannot create an object of class 'test/Abstract'"), std::string::npos) << mLog.str();
    EXPECT_NE(mLog.str().find("unknown class 'test/Nothing'"), std::string::npos) << mLog.str();
}

// ---------------------------------------------------------------- cached paths

TEST_F(CoreTest, CachedPathFollowsTheTree)
{
    // A key may be set before anything exists at the path, and the doubled slash is normalised
    // like any path.
    CachedPath<Node> cached(mCore, "/sys//server");
    EXPECT_FALSE(cached);

    auto first = std::make_shared<Node>();
    ASSERT_TRUE(mCore->Install(first, "/sys/server"));
    // get() looks the path up again, so it finds a node installed after the CachedPath was made.
    EXPECT_EQ(cached.get(), first);

    ASSERT_TRUE(mCore->Delete("/sys/server"));
    // Dropping the local reference frees the deleted node, so nothing can keep it reachable.
    first.reset();
    EXPECT_EQ(cached.get(), nullptr);

    auto second = std::make_shared<Node>();
    ASSERT_TRUE(mCore->Install(second, "/sys/server"));
    EXPECT_EQ(cached.get(), second);

    ASSERT_TRUE(mCore->Delete("/sys/server"));
    ASSERT_TRUE(mCore->Install(std::make_shared<Leaf>(), "/sys/server"));
    // The cache is typed as Node, so a Leaf at the path yields null.
    EXPECT_EQ(cached.get(), nullptr) << "a leaf is no node";

    // Clear empties the path, so get returns null whatever the tree holds.
    cached.Clear();
    EXPECT_TRUE(cached.GetPath().empty());
    EXPECT_EQ(cached.get(), nullptr);
}

TEST_F(CoreTest, CachedPathLosesANodeThatIsDetachedButStillHeld)
{
    auto node = std::make_shared<Node>();
    ASSERT_TRUE(mCore->Install(node, "/a/b"));
    CachedPath<Node> cached(mCore, "/a/b");
    ASSERT_EQ(cached.get(), node);

    ASSERT_TRUE(mCore->Delete("/a/b"));
    ASSERT_FALSE(node->GetParent()) << "held here, but detached";
    // Being alive is not enough: get also requires the node to be at the path in the tree.
    EXPECT_EQ(cached.get(), nullptr) << "the node is alive, but no longer at the path";

    ASSERT_TRUE(mCore->Install(node, "/a/b"));
    EXPECT_EQ(cached.get(), node) << "found again once it is back at the path";
}

TEST(CachedPathTest, YieldsNothingOnceItsCoreIsGone)
{
    CachedPath<Node> cached;
    {
        auto core = Core::Create();
        cached.SetKey(core, "/");
        EXPECT_EQ(cached.get(), core->GetRoot());
    }
    // Once the core's scope has ended, get returns null instead of the old root.
    EXPECT_EQ(cached.get(), nullptr);
}

} // namespace
