// Tree nodes: the container's children, parents, destruction, and the
// stored form of both node classes through the archive.
#include "lib/zkl/TREE.h"

#include "lib/fw/Archive.h"
#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A serialisable class that is no tree node.
class CNotANode : public CObject {
    DECLARE_SERIAL(CNotANode)
public:
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CNotANode, CObject, 0)

// A leaf that notes its destruction.
std::vector<std::string>* g_pDestroyed = nullptr;
class CLoggedNode : public CTreeNode {
public:
    explicit CLoggedNode(const char* name) : CTreeNode(name, nullptr) {}
    ~CLoggedNode() override { g_pDestroyed->push_back(m_Name); }
};
class CLoggedNodes : public CTreeNodes {
public:
    CLoggedNodes(const char* name, CTreeNodes* pParent) : CTreeNodes(name, pParent) {}
    ~CLoggedNodes() override { g_pDestroyed->push_back(m_Name); }
};

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) {
        s += static_cast<char>(b);
    }
    return s;
}

std::string Text(const std::string& text) {
    return static_cast<char>(text.size()) + text;
}

std::string Store(const CObject& object) {
    CArchive ar(CArchive::store);
    ar.WriteObject(&object);
    return ar.TakeData();
}

// The node read from the bytes, or null when the archive gave up.
std::unique_ptr<CObject> Load(const std::string& bytes, int* pCause = nullptr) {
    std::unique_ptr<CObject> result;
    AfxCatchArchiveErrors(
        [&] {
            CArchive ar(CArchive::load, bytes);
            result.reset(ar.ReadObject(RUNTIME_CLASS(ITreeNode)));
        },
        pCause);
    return result;
}

} // namespace

TEST(TreeNodes, ContainerAndLeafAnswers) {
    CTreeNodes root;
    EXPECT_TRUE(root.IsContainer());
    EXPECT_EQ(root.GetCount(), 0);
    EXPECT_STREQ(root.GetName(), "");
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(root.GetImage(TRUE), 0u);
    EXPECT_EQ(root.GetClickFlags(), 0u);

    auto* pBranch = new CTreeNodes("branch", &root);
    auto* pLeaf = new CTreeNode("leaf", pBranch);
    ASSERT_TRUE(root.Add(pBranch));
    ASSERT_TRUE(pBranch->Add(pLeaf));
    EXPECT_FALSE(pLeaf->IsContainer());
    EXPECT_STREQ(pLeaf->GetName(), "leaf");
    EXPECT_EQ(pLeaf->GetImage(FALSE), 0u);
    EXPECT_EQ(pLeaf->GetParent(), pBranch);
    EXPECT_EQ(pBranch->GetParent(), &root);

    ITreeNode* pChild = pLeaf;
    EXPECT_TRUE(root.GetAt(0, pChild));
    EXPECT_EQ(pChild, pBranch);
    for (int index : {-1, 1, 100}) {
        pChild = pLeaf;
        EXPECT_FALSE(root.GetAt(index, pChild)) << index;
        EXPECT_EQ(pChild, nullptr);
    }

    int index = 7;
    EXPECT_TRUE(root.Find(pBranch, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(root.Find(pLeaf, index)); // a grandchild is no child
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(root.Find(nullptr, index));
    EXPECT_EQ(index, -1);
}

TEST(TreeNodes, ChildrenKeepTheirOrderAndTheParentGivenAtConstruction) {
    CTreeNodes first("first", nullptr);
    CTreeNodes other("other", nullptr);
    auto* pNode = new CTreeNodes("node", &first);
    other.Add(new CTreeNode("a", nullptr));
    other.Add(pNode); // added elsewhere: the parent stays the one it was made with
    other.Add(new CTreeNode("c", nullptr));
    EXPECT_EQ(pNode->GetParent(), &first);
    int index = -1;
    EXPECT_TRUE(other.Find(pNode, index));
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(other.m_Children[2]->GetName(), "c");
}

TEST(TreeNodes, AddingNullIsRefusedWithAPreConditionReport) {
    DiagCapture capture;
    CTreeNodes root;
    EXPECT_FALSE(root.Add(nullptr));
    EXPECT_EQ(root.GetCount(), 0);
    EXPECT_EQ(capture.Take(), DiagCapture::Line("pNode", "TREE", 137));
}

TEST(TreeNodes, DestroyingAContainerDestroysItsSubtreeDepthFirstInChildOrder) {
    std::vector<std::string> destroyed;
    g_pDestroyed = &destroyed;
    {
        CLoggedNodes root("root", nullptr);
        auto* pA = new CLoggedNodes("a", &root);
        root.Add(pA);
        pA->Add(new CLoggedNode("a1"));
        pA->Add(new CLoggedNode("a2"));
        root.Add(new CLoggedNode("b"));
    }
    g_pDestroyed = nullptr;
    // Each container's own destructor body runs before its children go.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"root", "a", "a1", "a2", "b"}));
}

TEST(TreeNodesStoredForm, BytesOfAContainerWithTwoLeaves) {
    CTreeNodes root("Root", nullptr);
    root.Add(new CTreeNode("a", &root));
    root.Add(new CTreeNode("bc", &root));
    const std::string expected =
        Bytes({0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00}) + "CTreeNodes"  // new class 1, schema 0
        + Text("Root")                                              // object 2: the name
        + Bytes({0x02, 0x00})                                       // two children
        + Bytes({0xFF, 0xFF, 0x00, 0x00, 0x09, 0x00}) + "CTreeNode" // new class 3
        + Text("a")                                                 // object 4
        + Bytes({0x03, 0x80})                                       // known class 3
        + Text("bc");                                               // object 5
    EXPECT_EQ(Store(root), expected);

    const std::unique_ptr<CObject> pLoaded = Load(expected);
    const auto* pRoot = DYNAMIC_DOWNCAST(CTreeNodes, pLoaded.get());
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->m_Name, "Root");
    EXPECT_EQ(pRoot->GetParent(), nullptr);
    ASSERT_EQ(pRoot->GetCount(), 2);
    const std::vector<std::string> names = {"a", "bc"};
    for (int i = 0; i < 2; ++i) {
        ITreeNode* pChild = nullptr;
        ASSERT_TRUE(pRoot->GetAt(i, pChild));
        EXPECT_EQ(pChild->GetRuntimeClass(), RUNTIME_CLASS(CTreeNode));
        EXPECT_EQ(pChild->GetName(), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(pChild->GetParent(), nullptr); // parents are not stored
    }
    // Stored again, the bytes are the same.
    EXPECT_EQ(Store(*pRoot), expected);
}

TEST(TreeNodesStoredForm, NestedContainersRoundTrip) {
    CTreeNodes root("", nullptr);
    auto* pBranch = new CTreeNodes("Branch", &root);
    root.Add(pBranch);
    pBranch->Add(new CTreeNode("deep", pBranch));
    pBranch->Add(new CTreeNodes("empty", pBranch));
    root.Add(new CTreeNode(std::string(300, 'x').c_str(), &root)); // a long name
    const std::string bytes = Store(root);
    const std::unique_ptr<CObject> pLoaded = Load(bytes);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(Store(*pLoaded), bytes);
}

TEST(TreeNodesStoredForm, DamagedDataEndsWithAnArchiveErrorNeverACrash) {
    CTreeNodes root("Root", nullptr);
    root.Add(new CTreeNode("a", &root));
    auto* pBranch = new CTreeNodes("b", &root);
    root.Add(pBranch);
    pBranch->Add(new CTreeNode("c", pBranch));
    const std::string bytes = Store(root);
    // Every shorter prefix is data that ends early.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        int cause = 0;
        EXPECT_EQ(Load(bytes.substr(0, n), &cause), nullptr) << n;
        EXPECT_EQ(cause, CArchiveException::endOfFile) << n;
    }

    const std::string header = Bytes({0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00}) + "CTreeNodes";
    struct Case {
        const char* what;
        std::string bytes;
        int cause;
    };
    const std::vector<Case> cases = {
        // A count far beyond the data.
        {"huge count", header + Text("R") + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         CArchiveException::endOfFile},
        // A child of a class that is no tree node.
        {"no node",
         header + Text("R") + Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x09, 0x00}) + "CNotANode",
         CArchiveException::badClass},
        // A child that refers back to its container.
        {"back reference", header + Text("R") + Bytes({0x01, 0x00, 0x02, 0x00}),
         CArchiveException::badClass},
        // Another schema.
        {"schema",
         Bytes({0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}) + "CTreeNodes" + Text("R") +
             Bytes({0x00, 0x00}),
         CArchiveException::badSchema},
    };
    for (const Case& c : cases) {
        int cause = 0;
        EXPECT_EQ(Load(c.bytes, &cause), nullptr) << c.what;
        EXPECT_EQ(cause, c.cause) << c.what;
    }

    // A null child is no child.
    const std::unique_ptr<CObject> pLoaded =
        Load(header + Text("R") + Bytes({0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
    const auto* pRoot = DYNAMIC_DOWNCAST(CTreeNodes, pLoaded.get());
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetCount(), 0);
}

TEST(TreeNodesStoredForm, NestingDeeperThanTheArchiveAllowsIsRefused) {
    // Containers nested a thousand deep, written by hand: each new object
    // of the known class 1 holds an empty name and one child.
    const std::string header = Bytes({0xFF, 0xFF, 0x00, 0x00, 0x0A, 0x00}) + "CTreeNodes";
    std::string bytes = header + Text("") + Bytes({0x01, 0x00});
    for (int i = 0; i < 1000; ++i) {
        bytes += Bytes({0x01, 0x80}) + Text("") + Bytes({0x01, 0x00});
    }
    bytes += Bytes({0x00, 0x00});
    int cause = 0;
    EXPECT_EQ(Load(bytes, &cause), nullptr);
    EXPECT_NE(cause, 0);
}
