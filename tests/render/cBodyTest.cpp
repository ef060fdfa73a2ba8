// Tests of scene bodies: the update and transform passes under the life flags, the direction rows,
// connections on both sides and by script, the script form, material properties, spawning,
// deleting subtrees and walking the active children.
#include "render/cBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/cProperty.h"
#include "render/ModelFixture.h"
#include "render/cMaterial.h"
#include "render/cModel.h"

namespace {

// A model that counts the passes it receives.
class cCountingModel : public cModel {
public:
    // The counter is optional and not owned; it must outlive the model, because the destructor
    // writes to it.
    explicit cCountingModel(int* deletions = nullptr) : deleted(deletions) {}
    ~cCountingModel() override {
        if (deleted) {
            ++*deleted;
        }
    }
    void Update(float dt) override {
        ++updates;
        // The base pass still runs after counting, so the model behaves as a plain cModel and the
        // counter only observes it.
        cModel::Update(dt);
    }
    void UpdateTransform(const cMatrix& parentWorld, bool flagGroups) override {
        ++transforms;
        cModel::UpdateTransform(parentWorld, flagGroups);
    }
    int updates = 0;
    int transforms = 0;
    int* deleted;
};

// Hangs the bodies under the fixture's root module, which lets TearDown find and delete whatever a
// test leaves there.
class cBodyTest : public ModelFixture {
protected:
    // A body under parent (or the root module), named name.
    cBody* MakeBody(const char* name, cModule* parent = nullptr) {
        cBody* body = NEW cBody();
        body->SetName(name);
        (parent ? parent : root)->AddChild(body);
        return body;
    }
    void TearDown() override {
        // The bodies go before the manager (also a child of the root) destroys what they hold.
        for (int i = root->GetChildCount() - 1; i >= 0; --i) {
            // Going from the last index down keeps the remaining indices valid after a removal.
            // Other children, such as the manager, fail the cast and stay. Nested bodies need no
            // visit, since deleting a body deletes its subtree.
            if (cBody* body = dynamic_cast<cBody*>(root->GetChild(i))) {
                root->RemoveChild(body);
                delete body;
            }
        }
        ModelFixture::TearDown();
    }

    static cMatrix Translation(float x, float y, float z) {
        cMatrix m;
        m.SetTranslation(cVector(x, y, z));
        return m;
    }
};

TEST_F(cBodyTest, FlagsDecideWhatUpdateAndTransformReach) {
    // The first four fields are the input and the last four the expected result. Hiding a body
    // stops only its own models, while busy or dead stops the whole subtree. A dead body becomes
    // removable only in an update with a model time step other than zero.
    struct Case {
        bool dead, busy, visible;
        float modelDt;
        bool removable, modelUpdated, modelTransformed, childReached;
    };
    const Case cases[] = {
        {false, false, true, 0.0f, false, false, true, true},
        {false, false, true, 0.016f, false, true, true, true},
        {false, false, false, 0.0f, false, false, false, true},
        {false, false, false, 0.016f, false, false, false, true},
        {false, true, true, 0.0f, false, false, false, false},
        {false, true, true, 0.016f, false, false, false, false},
        {true, false, false, 0.0f, false, false, false, false},
        {true, false, false, 0.016f, true, false, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        cBody* body = MakeBody("Parent");
        cBody* child = MakeBody("Child", body);
        cCountingModel* model = NEW cCountingModel();
        cCountingModel* childModel = NEW cCountingModel();
        body->AddModel(model);
        child->AddModel(childModel);
        child->SetPosition(1.0f, 0.0f, 0.0f);
        body->UpdateTransform(cMatrix(), false);  // a first world matrix to keep or replace
        // The first transform has already been counted, so the counts are cleared to leave only
        // the passes below. The update counts are still zero here.
        model->transforms = childModel->transforms = 0;
        if (c.dead) {
            body->Kill();
        }
        body->SetBusy(c.busy);
        body->SetVisible(c.visible);
        // The parent moves after the first transform, which makes a stale child visible: its world
        // x is 0 + 1 = 1 from before and 5 + 1 = 6 once the new pass reaches it.
        body->SetPosition(5.0f, 0.0f, 0.0f);

        body->Update(0.016f, c.modelDt);
        // Passing true asks for the groups of transformed models to be queued, which the check on
        // group 0 relies on; the first pass used false.
        body->UpdateTransform(cMatrix(), true);

        EXPECT_EQ(body->IsRemovable(), c.removable);
        EXPECT_EQ(model->updates > 0, c.modelUpdated);
        EXPECT_EQ(model->transforms > 0, c.modelTransformed);
        EXPECT_EQ(model->GetGroup(0)->queued, c.modelTransformed);
        // The child is itself visible, so its model is updated even under a hidden parent, but a
        // zero time step skips it as it does the parent's model.
        EXPECT_EQ(childModel->updates > 0, c.childReached && c.modelDt != 0.0f);
        EXPECT_EQ(childModel->transforms > 0, c.childReached);
        // A subtree that is not transformed keeps its old world matrices.
        EXPECT_FLOAT_EQ(child->GetWorldPosition().x, c.childReached ? 6.0f : 1.0f);
        root->RemoveChild(body);
        delete body;
    }
}

TEST_F(cBodyTest, SetDirectionBuildsOrthonormalRowsAndKeepsThePosition) {
    // The set covers the zero vector, also with negative zeros, a length other than 1, where (3,
    // 4, 0) must become (0.6, 0.8, 0), and both z directions. Those are parallel to the (0, 0, -1)
    // given to SetLookAt below, so a cross product with it would vanish.
    const cVector directions[] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1},        {0, 0, -1},
                                  {3, 4, 0}, {1, 1, 1}, {-0.0f, 0, -0.0f}};
    cBody body;
    for (size_t i = 0; i < std::size(directions); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        body.SetPosition(7.0f, -2.0f, 3.0f);
        body.SetDirection(directions[i]);
        const cMatrix& m = body.GetLocalMatrix();
        for (int r = 0; r < 3; ++r) {
            const cVector row = m.GetRow(r);
            EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z));
            EXPECT_NEAR(row.Length(), 1.0f, 1e-5f);
            // Starting at r + 1 takes each pair of rows once: 0 with 1, 0 with 2, 1 with 2.
            for (int s = r + 1; s < 3; ++s) {
                EXPECT_NEAR(row.Dot(m.GetRow(s)), 0.0f, 1e-5f);
            }
        }
        // A zero vector has no direction to normalise, so the body is expected to fall back to (0,
        // 1, 0).
        cVector expected = directions[i].IsZero() ? cVector(0, 1, 0) : directions[i];
        expected.Normalize();
        EXPECT_NEAR(body.GetDirection().x, expected.x, 1e-6f);
        EXPECT_NEAR(body.GetDirection().y, expected.y, 1e-6f);
        EXPECT_NEAR(body.GetDirection().z, expected.z, 1e-6f);
        EXPECT_EQ(body.GetPosition().x, 7.0f);
        EXPECT_EQ(body.GetPosition().y, -2.0f);
        EXPECT_EQ(body.GetPosition().z, 3.0f);
    }
    // The zero direction is the same matrix as (0, 1, 0), and that is the look-at orientation.
    cBody other;
    body.SetDirection(cVector(0, 0, 0));
    // All 16 elements are compared exactly below, so the second body needs the same position as
    // the first.
    other.SetPosition(7.0f, -2.0f, 3.0f);
    other.SetDirection(cVector(0, 1, 0));
    for (int e = 0; e < 16; ++e) {
        EXPECT_EQ(body.GetLocalMatrix().m[e], other.GetLocalMatrix().m[e]) << e;
    }
    cMatrix lookAt;
    lookAt.SetLookAt(cVector(3, 4, 0), cVector(0, 0, -1), 0.0f);
    body.SetDirection(cVector(3, 4, 0));
    // Only the first 12 elements are compared, because the last four hold the position, which the
    // body has and the look-at matrix was not given.
    for (int e = 0; e < 12; ++e) {
        EXPECT_NEAR(body.GetLocalMatrix().m[e], lookAt.m[e], 1e-6f) << e;
    }
}

TEST_F(cBodyTest, ConnectionsAreKeptOnBothSidesOnceEach) {
    cBody* a = MakeBody("A");
    cBody* b = MakeBody("B");
    // With true the link goes both ways. Each direction is an outgoing entry on one body and an
    // incoming entry on the other, so both bodies end with one of each.
    a->ConnectTo(b, true);
    a->ConnectTo(b, true);  // a duplicate is refused
    ASSERT_EQ(a->GetConnectionCount(), 1);
    ASSERT_EQ(b->GetConnectionCount(), 1);
    EXPECT_EQ(a->GetConnection(0), b);
    EXPECT_EQ(b->GetConnection(0), a);
    EXPECT_EQ(a->GetIncomingCount(), 1);
    EXPECT_EQ(b->GetIncomingCount(), 1);
    // An index past the end gives null, so a caller can walk the list until then.
    EXPECT_EQ(a->GetConnection(1), nullptr);

    // Only the direction from A to B goes, from A's outgoing and B's incoming list; B's own link
    // to A stays.
    a->DisconnectOneWay(b);
    EXPECT_EQ(a->GetConnectionCount(), 0);
    EXPECT_EQ(b->GetIncomingCount(), 0);
    EXPECT_EQ(b->GetConnectionCount(), 1);
    a->DisconnectOneWay(b);  // not connected: nothing
    // This restores the second direction, so that deleting A has to clear both an outgoing and an
    // incoming entry of B.
    a->ConnectOneWay(b);

    // Deleting A leaves B with empty lists.
    root->RemoveChild(a);
    delete a;
    EXPECT_EQ(b->GetConnectionCount(), 0);
    EXPECT_EQ(b->GetIncomingCount(), 0);
}

TEST_F(cBodyTest, ConnectingBodiesOfOneNameRenamesNeither) {
    cBody* a = MakeBody("A");
    // The two bodies of one name sit under different parents, so the name is unique among siblings
    // and only the connection list sees it twice.
    cBody* first = MakeBody("Bee", MakeBody("Left"));
    cBody* second = MakeBody("Bee", MakeBody("Right"));
    a->ConnectTo(first, false);
    a->ConnectTo(second, false);
    EXPECT_EQ(a->GetConnectionCount(), 2);
    EXPECT_STREQ(first->GetName().GetText(), "Bee");
    EXPECT_STREQ(second->GetName().GetText(), "Bee");
    EXPECT_EQ(a->GetConnection(0), first);  // equal names in creation order
    EXPECT_EQ(first->GetParent()->FindChild("Bee"), first);
    // The body is matched by pointer, not by name: the other Bee stays connected.
    a->DisconnectFrom(second, false);
    EXPECT_EQ(a->GetConnectionCount(), 1);
    EXPECT_EQ(second->GetIncomingCount(), 0);
}

TEST_F(cBodyTest, ConnectCommandsFindSiblingsOnly) {
    cBody* a = MakeBody("A");
    cBody* b = MakeBody("B");
    // Nested is in the tree but one level below A's siblings, which tells a sibling search from a
    // search of the whole tree.
    cBody* nested = MakeBody("Nested", b);
    a->Execute("ConnectTo B");
    a->Execute("ConnectTo Nested");  // not a sibling: nothing, no message
    a->Execute("ConnectTo Nobody");
    ASSERT_EQ(a->GetConnectionCount(), 1);
    EXPECT_EQ(a->GetConnection(0), b);
    EXPECT_EQ(b->GetConnectionCount(), 0);  // one way
    EXPECT_EQ(nested->GetIncomingCount(), 0);
    EXPECT_TRUE(log.Lines().empty());
    a->Execute("DisconnectFrom B");
    EXPECT_EQ(a->GetConnectionCount(), 0);
    EXPECT_EQ(b->GetIncomingCount(), 0);
    // A body without a parent has no siblings.
    cBody loose;
    loose.Execute("ConnectTo B");
    EXPECT_EQ(loose.GetConnectionCount(), 0);
}

TEST_F(cBodyTest, WriteScriptPutsConnectionsInNameOrderFirst) {
    cBody* a = MakeBody("A");
    cBody* zed = MakeBody("Zed");
    cBody* bee = MakeBody("Bee");
    // Zed is both created and connected before Bee, so the sorted output below can come from
    // neither order.
    a->ConnectTo(zed, false);
    a->ConnectTo(bee, false);
    a->SetPosition(1.0f, 2.0f, 3.0f);
    cString out;
    a->WriteScript(out, "\t", true);
    // Each line starts with the indent passed in and ends in CR LF. The direction was never set,
    // so (0, 1, 0) is what a new body starts with.
    EXPECT_STREQ(out.GetText(), "\tConnectTo \"Bee\"\r\n"
                                "\tConnectTo \"Zed\"\r\n"
                                "\tsp \"Position\" 1.0000000000 2.0000000000 3.0000000000\r\n"
                                "\tsp \"Direction\" 0.0000000000 1.0000000000 0.0000000000\r\n");
    // A body that is not saveable writes nothing at all, not even its connections.
    a->ClearSaveable();
    cString nothing;
    a->WriteScript(nothing, "\t", true);
    EXPECT_STREQ(nothing.GetText(), "");
    // A model makes the body saveable again.
    a->AddModel(NEW cModel());
    EXPECT_TRUE(a->IsSaveable());
}

TEST_F(cBodyTest, PositionAndDirectionPropertiesReadAndWriteTheMatrix) {
    cBody* a = MakeBody("A");
    a->Execute("sp Position 4 5 6");
    EXPECT_EQ(a->GetPosition().y, 5.0f);
    // A zero direction set by script takes the same fallback as SetDirection, so y reads 1.
    a->Execute("sp Direction 0 0 0");
    EXPECT_EQ(a->GetDirection().y, 1.0f);
    a->SetDirection(cVector(1, 0, 0));
    // The direction was changed through the method, not the property, so this read must come from
    // the matrix. The second argument picks the component: 0 is x, 2 is z.
    EXPECT_EQ(a->GetProperty("Direction", 0), 1.0f);
    EXPECT_EQ(a->GetProperty("Position", 2), 6.0f);
}

TEST_F(cBodyTest, MaterialPropertiesFollowTheOnlyModel) {
    cBody* two = MakeBody("Two");
    two->AddModel(NEW cModel());
    two->AddModel(NEW cModel());
    // With two models it would be unclear whose groups the properties mean, so none are
    // registered.
    two->RegisterMaterialProperties();
    EXPECT_FALSE(two->HasProperty("Material0"));

    cBody* one = MakeBody("One");
    cModel* model = NEW cModel();
    one->AddModel(model);
    // One property is registered per group, so two groups give Material0 and Material1 and no
    // Material2.
    model->ReserveGroups(2);
    one->RegisterMaterialProperties();
    EXPECT_TRUE(one->HasStringProperty("Material0"));
    EXPECT_TRUE(one->HasStringProperty("Material1"));
    EXPECT_FALSE(one->HasProperty("Material2"));
    // The ids count up from PROP_MATERIAL0, so 4 for the second group puts the first at 3.
    EXPECT_EQ(one->FindProperty("Material1")->GetId(), 4);

    one->SetStringProperty("Material1", "SYSTEM/lighted");
    // Setting the property reaches the model at once: group 1 now holds the manager's material of
    // that name. Group 0 has none and reads as an empty string.
    EXPECT_EQ(model->GetMaterial(1), manager->FindMaterial("SYSTEM/lighted", false));
    EXPECT_STREQ(one->GetStringProperty("Material1").GetText(), "SYSTEM/lighted");
    EXPECT_STREQ(one->GetStringProperty("Material0").GetText(), "");
}

TEST_F(cBodyTest, ReadingAMaterialPropertyBeyondTheGroupsAddsAnEmptyGroup) {
    cBody* one = MakeBody("One");
    cModel* model = NEW cModel();
    one->AddModel(model);
    // Registered by hand, since the model has one group and RegisterMaterialProperties would stop
    // at Material0. The default text is not what the read returns, because with a model the value
    // comes from the group.
    one->RegisterStringProperty("Material1", cBody::PROP_MATERIAL0 + 1, "SYSTEM/lighted", 0);
    ASSERT_EQ(model->GetGroupCount(), 1);
    EXPECT_STREQ(one->GetStringProperty("Material1").GetText(), "");
    // Reading is not free of side effects here: asking for group 1 raised the group count from 1
    // to 2.
    EXPECT_EQ(model->GetGroupCount(), 2);
    // Without a model reads and commits do nothing.
    cBody* none = MakeBody("None");
    none->RegisterStringProperty("Material0", cBody::PROP_MATERIAL0, "SYSTEM/lighted", 0);
    // With no model to ask, the read returns the text stored in the property.
    EXPECT_STREQ(none->GetStringProperty("Material0").GetText(), "SYSTEM/lighted");
    none->SetStringProperty("Material0", "SYSTEM/default");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(cBodyTest, SpawnIsRefusedWithAWarning) {
    cBody* a = MakeBody("Proto");
    // A plain body cannot be spawned from, so callers get null and one warning that names both the
    // body and the requested name.
    EXPECT_EQ(a->Spawn("Bee"), nullptr);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Proto[BODY]: Warning: Cannot spawn Body 'Bee'. Spawn function not implemented.");
}

TEST_F(cBodyTest, DeletingABodyDeletesItsSubtreeAndModels) {
    int deleted = 0;
    cBody* a = MakeBody("A");
    cBody* b = MakeBody("B", a);
    cBody* c = MakeBody("C", b);
    cBody* outside = MakeBody("Outside");
    // The links leave the subtree from its deepest body, so clean-up has to work for a grandchild
    // and not only for the body being deleted.
    c->ConnectTo(outside, true);
    a->AddModel(NEW cCountingModel(&deleted));
    b->AddModel(NEW cCountingModel(&deleted));
    c->AddModel(NEW cCountingModel(&deleted));
    root->RemoveChild(a);
    delete a;
    // One model sits on each of the three levels, so 3 means every level was deleted and no model
    // twice.
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(outside->GetConnectionCount(), 0);
    EXPECT_EQ(outside->GetIncomingCount(), 0);
}

TEST_F(cBodyTest, NextActiveChildSkipsHiddenAndBusyChildren) {
    cBody* a = MakeBody("A");
    cBody* b1 = MakeBody("B1", a);
    cBody* b2 = MakeBody("B2", a);
    cBody* b3 = MakeBody("B3", a);
    cBody* b4 = MakeBody("B4", a);
    b2->SetVisible(false);
    b3->SetBusy(true);
    // Passing true restarts the walk and false continues after the last child returned. B2 is
    // hidden and B3 busy, so the walk gives B1, B4, then null.
    EXPECT_EQ(a->NextActiveChild(true), b1);
    EXPECT_EQ(a->NextActiveChild(false), b4);
    EXPECT_EQ(a->NextActiveChild(false), nullptr);
    a->SetBusy(true);
    // A busy parent has no active children, even though B1 and B4 themselves have not changed.
    EXPECT_EQ(a->NextActiveChild(true), nullptr);
}

}  // namespace
