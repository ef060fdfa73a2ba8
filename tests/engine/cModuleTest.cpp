// Tests of modules, properties and groups: property access and its log lines, the tree, renaming
// in sorted lists, group membership on both sides, and the exact bytes of the script form.
#include "engine/cModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "engine/LogCapture.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "engine/cPropertyRow.h"

namespace {

// A module with one numeric property routed to a member, as subclasses bind their state.
class cSpeedModule : public cModule {
public:
    // A positive id sends reads and writes through the two handlers below. The tests use a
    // negative id, as for "Storage", where a value should just sit in its property.
    static constexpr int SPEED_ID = 1;

    // The arguments are name, id, default and write key. The default equals the member's initial
    // 2.0, so property and member agree from the start. Keep the two in step.
    cSpeedModule() { RegisterProperty("Speed", SPEED_ID, 2.0f, 1); }

    // Runs when the value is read: it copies the member into the property, so a direct change to
    // speed shows up in the next GetProperty. The counter lets a test prove how often a value was
    // refreshed.
    void UpdateProperty(cProperty* property) override {
        if (property->GetId() == SPEED_ID) {
            ++updates;
            property->SetValue(0, speed);
            return;
        }
        // Ids this class does not know must go on to the base. It logs "Update not implemented"
        // for them, which the "no update" case relies on.
        cModule::UpdateProperty(property);
    }
    // The mirror of UpdateProperty: the property already holds the new value when this is called,
    // and the handler carries it over to the member. A locked property takes the value without
    // getting here.
    void CommitProperty(cProperty* property) override {
        if (property->GetId() == SPEED_ID) {
            ++commits;
            speed = property->GetValue(0);
            return;
        }
        cModule::CommitProperty(property);
    }

    float speed = 2.0f;
    int updates = 0;
    int commits = 0;
};

// A module whose properties come from one table: a member of each plain kind, a value kept in its
// property, one whose writes the class sees, and one the class reads and writes itself.
class cTableModule : public cModule {
public:
    // The numbers run from 1, so COMMIT_ID is 7 and CUSTOM_ID is 8. The expected call strings such
    // as "commit 7" spell these out, so inserting an id in the middle changes them.
    enum { FLOAT_ID = 1, INT_ID, BOOL_ID, VECTOR_ID, TEXT_ID, STORED_ID, COMMIT_ID, CUSTOM_ID };
    // The array has no bound until its definition after the class. The constructor's body follows
    // that definition, where the full array type is known.
    static const cPropertyRow ROWS[];

    cTableModule();

    void UpdateProperty(cProperty* property) override {
        // Recorded before the id is examined, so every call that reaches this override leaves a
        // trace. An empty list therefore proves that plain rows were served without the class.
        calls.push_back("update " + std::to_string(property->GetId()));
        if (property->GetId() == CUSTOM_ID) {
            property->SetValue(0, custom);
            return;
        }
        cModule::UpdateProperty(property);
    }
    void CommitProperty(cProperty* property) override {
        calls.push_back("commit " + std::to_string(property->GetId()));
        if (property->GetId() == CUSTOM_ID) {
            // The factor makes the route visible. Writing 2 stores 20 in custom, and a later read
            // gives 20 only if it asks the member; the property itself was handed 2.
            custom = property->GetValue(0) * 10.0f;
            return;
        }
        cModule::CommitProperty(property);
    }

    float speed = 0.0f;
    int32_t count = 0;
    bool on = false;
    cVector at;
    cString label;
    float custom = 0.0f;
    std::vector<std::string> calls;  // the class's own handlers, in order
};

using Row = cPropertyRow;
// The Member rows name a class member to read and write directly. The others have no member and
// say through STORED, COMMIT or CUSTOM how far the class takes part. A last number, where given,
// is the write key, such as 7 for Speed.
const cPropertyRow cTableModule::ROWS[] = {
    Row::Member("Speed", FLOAT_ID, &cTableModule::speed, 2.5f, 7),
    Row::Member("Count", INT_ID, &cTableModule::count),
    Row::Member("On", BOOL_ID, &cTableModule::on),
    Row::Member("At", VECTOR_ID, &cTableModule::at),
    Row::Member("Label", TEXT_ID, &cTableModule::label, "none"),
    Row::Number("Kept", STORED_ID, Row::STORED, 4.0f),
    Row::Text("Model", COMMIT_ID, Row::COMMIT, "", 9),
    Row::Number("Custom", CUSTOM_ID, Row::CUSTOM),
};

cTableModule::cTableModule() {
    RegisterProperties(ROWS);
}

// Owns the modules of one test; deletes them newest first (children before their parents).
class ModuleTest : public testing::Test {
protected:
    template <typename T = cModule>
    T* Make(const char* name, const char* type = "TEST", cModule* parent = nullptr) {
        // The name is set before AddChild because joining a parent is where a clash gets resolved:
        // a second "a" under the same root ends up as "a1". The returned module's name may thus
        // differ from the one asked for.
        T* module = NEW T();
        module->SetType(type);
        module->SetName(name);
        if (parent) {
            parent->AddChild(module);
        }
        owned.emplace_back(module);
        return module;
    }
    cGroup* MakeGroup(const char* name) {
        cGroup* group = NEW cGroup();
        group->SetName(name);
        // The fixture owns the group, so a test must not delete it. A test about deleting a group
        // has to create its own with NEW.
        groups.emplace_back(group);
        return group;
    }
    // Empties the slot but leaves it in the vector, so the creation order of the rest is kept and
    // TearDown later resets a null pointer harmlessly. A module that Make did not create is
    // silently ignored.
    void Delete(cModule* module) {
        for (auto& slot : owned) {
            if (slot.get() == module) {
                slot.reset();
            }
        }
    }
    void TearDown() override {
        // Walks backwards explicitly because the order in which a vector destroys its elements is
        // not something to rely on. The groups are still alive here, so modules can leave them
        // while being deleted.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            it->reset();
        }
    }

    // Indexing a list goes by name, not by insertion or key, so the expected vectors in the tests
    // are alphabetical. GetByKey gives the other order.
    static std::vector<std::string> Names(const cSearchableArray& list) {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) {
            names.emplace_back(list[i]->GetName().GetText());
        }
        return names;
    }
    static std::string Script(cModule* module, bool withChildren = true) {
        cString out;
        module->WriteScript(out, cString(), withChildren);
        return out.GetText();
    }

    LogCapture log;
    std::vector<std::unique_ptr<cGroup>> groups;  // destroyed after the modules
    std::vector<std::unique_ptr<cModule>> owned;
};

// ---------------------------------------------------------------------------------------------------
// Properties

TEST_F(ModuleTest, PropertyFailuresAreLoggedWithTheModulesNameAndType) {
    cSpeedModule* bee = Make<cSpeedModule>("Bee", "BUG");
    bee->RegisterProperty("Plain", 5, 1.0f, 0);  // an id that no class answers
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* line;
    };
    // The cases share one module and run in order. The log is cleared before each, so a case must
    // produce exactly its one line. A property of the wrong kind is reported as not found, the
    // same as a missing one, and a failed update still returns the stored value, 1.0 for "Plain".
    const Case cases[] = {
        {"get missing", [&] { EXPECT_EQ(bee->GetProperty("Nope"), 0.0f); },
         "Bee[BUG]: Warning: Cannot get property 'Nope'. Property not found."},
        {"set missing", [&] { bee->SetProperty("Nope", 0, 1.0f); },
         "Bee[BUG]: Warning: Cannot set property 'Nope'. Property not found."},
        {"number read as text", [&] { EXPECT_STREQ(bee->GetStringProperty("Speed").GetText(), ""); },
         "Bee[BUG]: Warning: Cannot get string property 'Speed'. Property not found."},
        {"text set on a number", [&] { bee->SetStringProperty("Speed", "fast"); },
         "Bee[BUG]: Warning: Cannot set string property 'Speed'. Property not found."},
        {"lock missing", [&] { bee->LockProperty("Nope"); },
         "Bee[BUG]: Warning: Cannot lock property 'Nope'. Property not found."},
        {"register taken", [&] { bee->RegisterStringProperty("Speed", 9, "x", 0); },
         "Bee[BUG]: Warning: Cannot register property 'Speed'. Name already exists."},
        {"no update", [&] { EXPECT_EQ(bee->GetProperty("Plain"), 1.0f); },
         "Bee[BUG]: Warning: Cannot update property 'Plain'. Update not implemented."},
        {"no commit", [&] { bee->SetProperty("Plain", 0, 4.0f); },
         "Bee[BUG]: Warning: Cannot commit property 'Plain'. Commit not implemented."},
    };
    for (const Case& c : cases) {
        log.Clear();
        c.call();
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line}) << c.what;
    }
    // The refused registration changed nothing.
    EXPECT_FALSE(bee->HasStringProperty("Speed"));
    // The refused text registration carried id 9. Had it replaced the first one, the read would no
    // longer reach SPEED_ID and the member's 2.0.
    EXPECT_EQ(bee->GetProperty("Speed"), 2.0f);
}

TEST_F(ModuleTest, ReadsAndWritesGoThroughTheModuleUnlessPlainOrLocked) {
    cSpeedModule* bee = Make<cSpeedModule>("Bee");
    bee->speed = 7.0f;
    EXPECT_EQ(bee->GetProperty("Speed"), 7.0f);
    bee->SetProperty("Speed", 0, 3.0f);
    EXPECT_EQ(bee->speed, 3.0f);
    EXPECT_EQ(bee->commits, 1);

    bee->RegisterProperty("Storage", -1, 5.0f, 0);  // negative id: plain storage, never routed
    bee->SetProperty("Storage", 0, 6.0f);
    EXPECT_EQ(bee->GetProperty("Storage"), 6.0f);

    // Locking cuts the link to the module but not the storage. The write of 9 leaves speed at 3,
    // and FindProperty with GetValue looks at the stored 9 directly, without asking the module for
    // a refresh.
    bee->LockProperty("Speed");
    bee->SetProperty("Speed", 0, 9.0f);
    EXPECT_EQ(bee->speed, 3.0f);  // the module no longer sees writes
    EXPECT_EQ(bee->commits, 1);
    EXPECT_EQ(bee->FindProperty("Speed")->GetValue(0), 9.0f);  // but the storage took it
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ModuleTest, ATableRegistersItsRowsAndPlainValuesBypassTheClass) {
    cTableModule* bee = Make<cTableModule>("Bee");
    // Defaults, write keys and kinds as the rows give them.
    EXPECT_FLOAT_EQ(bee->FindProperty("Speed")->GetValue(0), 2.5f);
    EXPECT_EQ(bee->FindProperty("Speed")->GetKey(), 7);
    EXPECT_EQ(bee->FindProperty("Label")->GetText(), "none");
    EXPECT_TRUE(bee->HasStringProperty("Model"));
    EXPECT_FALSE(bee->HasStringProperty("Kept"));

    // Plain values: the members, both ways, as the kinds convert them.
    bee->SetProperty("Speed", 0, 1.5f);
    // The fraction tells truncation from rounding down: -2.75 becomes -2, where a floor would give
    // -3.
    bee->SetProperty("Count", 0, -2.75f);
    // A half must count as true. Converting to an integer first would turn 0.5 into 0 and leave
    // the flag off.
    bee->SetProperty("On", 0, 0.5f);
    bee->SetProperty("At", 2, 3.0f);
    bee->SetStringProperty("Label", "roses");
    EXPECT_FLOAT_EQ(bee->speed, 1.5f);
    EXPECT_EQ(bee->count, -2) << "truncated toward zero";
    EXPECT_TRUE(bee->on);
    EXPECT_FLOAT_EQ(bee->at.z, 3.0f);
    EXPECT_EQ(bee->label, "roses");
    // Now the members change behind the properties' backs. The reads that follow must fetch the
    // new values, since the properties were last written with 1.5, -2.75, 0.5 and "roses".
    bee->speed = 4.0f;
    bee->count = 9;
    bee->on = false;
    bee->label = "weeds";
    EXPECT_FLOAT_EQ(bee->GetProperty("Speed"), 4.0f);
    EXPECT_FLOAT_EQ(bee->GetProperty("Count"), 9.0f);
    EXPECT_FLOAT_EQ(bee->GetProperty("On"), 0.0f);
    EXPECT_EQ(bee->GetStringProperty("Label"), "weeds");
    // A stored value stays in its property.
    bee->SetProperty("Kept", 0, 8.0f);
    EXPECT_FLOAT_EQ(bee->GetProperty("Kept"), 8.0f);
    EXPECT_TRUE(bee->calls.empty()) << "the class saw none of these";

    // A COMMIT row reaches the class on writes only, a CUSTOM one both ways.
    bee->SetStringProperty("Model", "Props/can");
    EXPECT_EQ(bee->GetStringProperty("Model"), "Props/can");
    bee->SetProperty("Custom", 0, 2.0f);
    EXPECT_FLOAT_EQ(bee->GetProperty("Custom"), 20.0f);
    // The four accesses above leave three entries: writing Model gives "commit 7", reading it back
    // gives none, and Custom gives "commit 8" for the write and "update 8" for the read.
    EXPECT_EQ(bee->calls, (std::vector<std::string>{"commit 7", "commit 8", "update 8"}));

    // A locked plain value takes no write; a row read through the class's own handler still works.
    bee->LockProperty("Speed");
    bee->SetProperty("Speed", 0, 6.0f);
    EXPECT_FLOAT_EQ(bee->speed, 4.0f);
    cProperty* count = bee->FindProperty("Count");
    bee->count = 5;
    // Calls the handler directly instead of through GetProperty. The class passes the id on to the
    // base, which must still know the row's member and copy its 5 into the property.
    bee->UpdateProperty(count);
    EXPECT_FLOAT_EQ(count->GetValue(0), 5.0f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ModuleTest, ComponentsGrowWithZerosAndReadZeroPastTheEnd) {
    cModule* light = Make("Light");
    light->RegisterProperty("Color", -1, 1.0f, 0);
    // The property starts with one component, so writing index 3 grows it to four: 1, 0, 0, 0.5.
    // Reading index 5 later gives 0 and must not grow it, which the second count check confirms.
    light->SetProperty("Color", 3, 0.5f);
    cProperty* color = light->FindProperty("Color");
    ASSERT_EQ(color->GetComponentCount(), 4);
    EXPECT_EQ(color->GetValue(1), 0.0f);
    EXPECT_EQ(color->GetValue(2), 0.0f);
    EXPECT_EQ(light->GetProperty("Color", 3), 0.5f);
    EXPECT_EQ(light->GetProperty("Color", 5), 0.0f);
    EXPECT_EQ(color->GetValue(-1), 0.0f);
    color->SetValue(-1, 8.0f);  // ignored
    EXPECT_EQ(color->GetComponentCount(), 4);

    color->SetVector(cVector(1.0f, 2.0f, 3.0f));
    const cVector v = color->GetVector();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);

    light->RegisterStringProperty("Label", -1, "lamp", 0);
    EXPECT_TRUE(light->HasStringProperty("Label"));
    EXPECT_FALSE(light->HasStringProperty("Color"));
    EXPECT_EQ(light->GetProperty("Label"), 0.0f);  // a text reads 0 as a number
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ModuleTest, NamePropertyReadsAndRenamesAmongSiblings) {
    cModule* world = Make("World");
    Make("Bee", "BUG", world);
    cModule* other = Make("Ant", "BUG", world);
    EXPECT_STREQ(other->GetStringProperty("Name").GetText(), "Ant");

    // Writing the Name property is a full rename, not a plain store. "Bee" is taken in World, so
    // the module becomes "Bee1", and both the property and the parent's sorted list must show the
    // name actually given.
    other->SetStringProperty("Name", "Bee");
    EXPECT_STREQ(other->GetName().GetText(), "Bee1");
    EXPECT_STREQ(other->GetStringProperty("Name").GetText(), "Bee1");
    EXPECT_EQ(world->FindChild("Bee1"), other);
    EXPECT_EQ(world->FindChild("Ant"), nullptr);
    EXPECT_EQ(Names(world->GetChildren()), (std::vector<std::string>{"Bee", "Bee1"}));
    EXPECT_TRUE(log.Lines().empty());
}

// ---------------------------------------------------------------------------------------------------
// Tree

TEST_F(ModuleTest, ChildrenAreFoundByNameAndWalkedInNameOrder) {
    cModule* root = Make("Root");
    cModule* b = Make("b", "T", root);
    cModule* a = Make("a", "T", root);
    cModule* a2 = Make("a", "T", root);  // taken: numbered
    cModule* deep = Make("grab", "T", b);
    EXPECT_STREQ(a2->GetName().GetText(), "a1");
    EXPECT_EQ(a2->GetParent(), root);
    EXPECT_EQ(root->FindChild("a"), a);
    EXPECT_EQ(root->FindChild("grab"), nullptr);  // direct children only
    EXPECT_EQ(root->GetChild(3), nullptr);

    // Passing true starts the walk and false continues it. The call takes no position, so the
    // place is remembered between calls, and starting a second walk over the same parent would
    // disturb the first.
    EXPECT_EQ(root->NextChild(true), a);
    EXPECT_EQ(root->NextChild(false), a2);
    EXPECT_EQ(root->NextChild(false), b);
    EXPECT_EQ(root->NextChild(false), nullptr);

    // The search includes the module it starts from and wants the whole name, so "gra" does not
    // find "grab". HasDescendant below differs: a module is not its own descendant.
    EXPECT_EQ(root->FindInTree("Root"), root);
    EXPECT_EQ(root->FindInTree("grab"), deep);
    EXPECT_EQ(root->FindInTree("gra"), nullptr);
    EXPECT_EQ(root->FindInTreeByPrefix("gr"), deep);
    EXPECT_EQ(root->FindInTreeByPrefix("a"), a);  // depth first, name order
    EXPECT_EQ(root->FindInTreeByPrefix("grabber"), nullptr);

    EXPECT_TRUE(root->HasDescendant(deep));
    EXPECT_TRUE(root->HasDescendant(a));
    EXPECT_FALSE(b->HasDescendant(a));
    EXPECT_FALSE(root->HasDescendant(root));
}

TEST_F(ModuleTest, PathRunsUpToTheStopModule) {
    cModule* root = Make("Root");
    cModule* world = Make("World", "T", root);
    cModule* bee = Make("Bee01", "T", world);
    cModule* other = Make("Other", "T", root);
    struct Case {
        const cModule* stop;
        const char* path;
    };
    // The stop module itself is left out of the path, except that a module given as its own stop
    // still yields its name. A stop that is not among the ancestors, like Other, has no effect and
    // the path runs up to the root.
    const Case cases[] = {
        {nullptr, "Root/World/Bee01"}, {root, "World/Bee01"}, {world, "Bee01"}, {bee, "Bee01"},
        {other, "Root/World/Bee01"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(bee->GetPath(c.stop, "/").GetText(), c.path);
    }
    EXPECT_STREQ(root->GetPath(nullptr, "/").GetText(), "Root");
}

TEST_F(ModuleTest, SortTreeOrdersEveryLevelByKeyLargestFirst) {
    cModule* root = Make("Root");
    cModule* low = Make("a", "T", root);
    cModule* high = Make("b", "T", root);
    cModule* deepLow = Make("c", "T", low);
    cModule* deepHigh = Make("d", "T", low);
    low->SetKey(1);
    high->SetKey(5);
    deepLow->SetKey(-3);
    deepHigh->SetKey(2);
    root->SortTree();
    EXPECT_EQ(root->GetChildren().GetByKey(0), high);
    EXPECT_EQ(root->GetChildren().GetByKey(1), low);
    EXPECT_EQ(low->GetChildren().GetByKey(0), deepHigh);
    EXPECT_EQ(low->GetChildren().GetByKey(1), deepLow);
    // Later children join the key order.
    cModule* top = Make("e", "T", root);
    // The key is set after the module has joined the list, and no second SortTree follows. The
    // order by key must still put 9 ahead of 5 and 1.
    top->SetKey(9);
    EXPECT_EQ(root->GetChildren().GetByKey(0), top);
}

TEST_F(ModuleTest, RemovingAndReparentingKeepOneChildList) {
    cModule* first = Make("First");
    cModule* second = Make("Second");
    cModule* child = Make("Child", "T", first);

    first->RemoveChild(child);
    EXPECT_EQ(first->GetChildCount(), 0);
    EXPECT_EQ(child->GetParent(), first);  // the parent field stays
    child->SetName("Renamed");             // does not put it back
    EXPECT_EQ(first->GetChildCount(), 0);

    first->AddChild(child);
    // Renames and moves in one call. The old parent's list must lose the child, or the module
    // would be listed under two parents.
    child->AttachToParent("Moved", second);
    EXPECT_EQ(first->GetChildCount(), 0);
    EXPECT_EQ(second->FindChild("Moved"), child);
    EXPECT_EQ(child->GetParent(), second);
    second->AddChild(child);  // adding again does not list it twice
    EXPECT_EQ(Names(second->GetChildren()), std::vector<std::string>{"Moved"});
}

TEST_F(ModuleTest, DeletingAModuleLeavesItsParentAndFreesItsChildren) {
    cModule* root = Make("Root");
    cModule* middle = Make("Middle", "T", root);
    cModule* leaf = Make("Leaf", "T", middle);
    // Deleting the middle module does not delete the leaf, which the fixture still owns. The
    // leaf's parent is cleared instead; if it were not, the rename below would reach into a freed
    // parent.
    Delete(middle);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(leaf->GetParent(), nullptr);
    leaf->SetName("Still usable");
    EXPECT_STREQ(leaf->GetName().GetText(), "Still usable");
}

// ---------------------------------------------------------------------------------------------------
// Groups

TEST_F(ModuleTest, GroupMembershipIsKeptOnBothSides) {
    cGroup* bugs = MakeGroup("Bugs");
    cGroup* helpers = MakeGroup("Helpers");
    cModule* bee = Make("Bee");
    EXPECT_EQ(bee->JoinGroup(bugs), bugs);
    // Joining twice returns the same group and must not list the member twice. Leaving twice,
    // further down, is likewise harmless.
    EXPECT_EQ(bee->JoinGroup(bugs), bugs);
    bee->JoinGroup(helpers);
    EXPECT_EQ(Names(bugs->GetMembers()), std::vector<std::string>{"Bee"});
    EXPECT_EQ(Names(bee->GetGroups()), (std::vector<std::string>{"Bugs", "Helpers"}));
    EXPECT_EQ(bee->FindGroup("Bugs"), bugs);

    bee->LeaveGroup("Bugs");
    bee->LeaveGroup("Bugs");
    EXPECT_EQ(bugs->GetMembers().GetCount(), 0);
    EXPECT_EQ(bee->FindGroup("Bugs"), nullptr);

    Delete(bee);
    EXPECT_EQ(helpers->GetMembers().GetCount(), 0);
}

TEST_F(ModuleTest, DeletedGroupLeavesItsMembers) {
    // Created with NEW rather than MakeGroup because the test deletes it itself; the fixture's
    // pointer would delete it a second time.
    cGroup* flowers = NEW cGroup();
    flowers->SetName("Flowers");
    cModule* rose = Make("Rose");
    rose->JoinGroup(flowers);
    delete flowers;
    EXPECT_EQ(rose->FindGroup("Flowers"), nullptr);
    EXPECT_EQ(rose->GetGroups().GetCount(), 0);
}

TEST_F(ModuleTest, RenamesAreRefiledInEveryList) {
    cGroup* bugs = MakeGroup("Bugs");
    cModule* world = Make("World");
    cModule* bee = Make("Bee", "BUG", world);
    cModule* ant = Make("Ant", "BUG", world);
    bee->JoinGroup(bugs);
    ant->JoinGroup(bugs);

    // SetName moves it in the parent's and the group's lists alike.
    ant->SetName("Zed");
    EXPECT_EQ(bugs->GetMembers().Find("Zed"), ant);
    EXPECT_EQ(Names(bugs->GetMembers()), (std::vector<std::string>{"Bee", "Zed"}));
    EXPECT_EQ(world->FindChild("Zed"), ant);

    // A clash in the group raises the number, and the parent's list follows.
    cModule* stray = Make("Bee", "BUG");  // no parent
    // The group already holds a "Bee", so joining renames the stray to "Bee1". That name is free
    // in World, and AddChild then keeps it.
    stray->JoinGroup(bugs);
    EXPECT_STREQ(stray->GetName().GetText(), "Bee1");
    world->AddChild(stray);
    EXPECT_EQ(Names(world->GetChildren()), (std::vector<std::string>{"Bee", "Bee1", "Zed"}));

    // A clash among the siblings raises it further, and the group follows.
    cModule* late = Make("Bee1", "BUG", nullptr);
    late->JoinGroup(MakeGroup("Other"));
    // World already has "Bee" and "Bee1". The number at the end is counted up, giving "Bee2"
    // rather than "Bee11", and the Other group must then find the module under its new name.
    world->AddChild(late);
    EXPECT_STREQ(late->GetName().GetText(), "Bee2");
    EXPECT_EQ(late->FindGroup("Other")->GetMembers().Find("Bee2"), late);

    // Walking the group after a member is deleted never reaches it.
    Delete(bee);
    EXPECT_EQ(Names(bugs->GetMembers()), (std::vector<std::string>{"Bee1", "Zed"}));
    EXPECT_EQ(Names(world->GetChildren()), (std::vector<std::string>{"Bee1", "Bee2", "Zed"}));
}

TEST_F(ModuleTest, JoinGroupByNameNeedsAnInterpreter) {
    // The pointer is global, so it is put back at the end for the tests that follow. Use EXPECT
    // rather than ASSERT in between: a failed ASSERT returns early and would skip the restore.
    cInterpreter* saved = gInterpreter;
    gInterpreter = nullptr;
    cModule* bee = Make("Bee");
    EXPECT_EQ(bee->JoinGroup("Bugs"), nullptr);
    EXPECT_EQ(bee->GetGroups().GetCount(), 0);
    EXPECT_FALSE(bee->Execute("lm"));
    bee->RunScript("missing");
    EXPECT_TRUE(log.Lines().empty());
    gInterpreter = saved;
}

// ---------------------------------------------------------------------------------------------------
// Script form

TEST_F(ModuleTest, WriteScriptGolden) {
    cGroup* helpers = MakeGroup("Helpers");
    cModule* world = Make("World", "WORLD");
    // Registered in the order Title 5, Gravity 9, Wind 1, but written with the largest key first:
    // Gravity, Title, Wind.
    world->RegisterStringProperty("Title", -1, "Spring field", 5);
    // 0.1 has no exact float form, so ten decimals print the nearest float, 0.1000000015.
    world->RegisterProperty("Gravity", -1, 0.1f, 9);
    world->RegisterProperty("Wind", -1, 1.0f, 1);
    world->SetProperty("Wind", 1, -0.5f);
    cModule* bed = Make("Bed01", "ITEM", world);
    bed->RegisterProperty("Water", -1, 3.0f, 0);
    cModule* seed = Make("Seed", "PLANT", bed);
    seed->RegisterStringProperty("Kind", -1, "Rose", 2);
    // Camera, Sparks and Marker are missing from the expected text although nothing here clears
    // their saveable state. Ghost is missing because ClearSaveable was called on it.
    Make("Camera", "CAMERA", world);
    Make("Sparks", "PARTICLEHOLDER", world);
    Make("Marker", "MARKER", world)->JoinGroup(helpers);
    Make("Ghost", "ITEM", world)->ClearSaveable();
    // Has a property of its own so that its absence means something. It is skipped inside Bed01
    // and also gives an empty script when asked directly.
    cModule* hidden = Make("Hidden", "ITEM", bed);
    hidden->RegisterProperty("Secret", -1, 1.0f, 3);
    hidden->ClearSaveable();
    // Key 8 would place this line between Gravity and Title. Being locked keeps it out.
    world->RegisterProperty("Frozen", -1, 4.0f, 8);
    world->LockProperty("Frozen");

    // A child opens with ">" at its parent's indent, while its own lines and the closing "<" sit
    // one tab deeper. A blank line precedes the first child and follows each "<". Line ends are CR
    // LF, and the Name property does not appear, as the ">" line carries the name.
    const std::string expected = "sp \"Gravity\" 0.1000000015\r\n"
                                 "sp \"Title\" \"Spring field\"\r\n"
                                 "sp \"Wind\" 1.0000000000 -0.5000000000\r\n"
                                 "\r\n"
                                 "> \"Bed01\"\r\n"
                                 "\tsp \"Water\" 3.0000000000\r\n"
                                 "\r\n"
                                 "\t> \"Seed\"\r\n"
                                 "\t\tsp \"Kind\" \"Rose\"\r\n"
                                 "\t\t<\r\n"
                                 "\r\n"
                                 "\t<\r\n"
                                 "\r\n";
    EXPECT_EQ(Script(world), expected);
    // Without children the blank line after the properties goes too, so the text ends right after
    // Wind.
    EXPECT_EQ(Script(world, false), "sp \"Gravity\" 0.1000000015\r\nsp \"Title\" \"Spring field\"\r\n"
                                    "sp \"Wind\" 1.0000000000 -0.5000000000\r\n");
    EXPECT_EQ(Script(hidden), "");

    // The writer appends to what it is given, with the caller's indent.
    cString out("# head\r\n");
    seed->WriteScript(out, "\t", false);
    EXPECT_STREQ(out.GetText(), "# head\r\n\tsp \"Kind\" \"Rose\"\r\n");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ModuleTest, WritePropertiesIncludesNameAndRefreshesValues) {
    cSpeedModule* bee = Make<cSpeedModule>("Bee");
    bee->speed = 0.25f;
    bee->RegisterProperty("Hidden", -1, 1.0f, 4);
    bee->LockProperty("Hidden");
    cString out;
    bee->WriteProperties(out);
    EXPECT_STREQ(out.GetText(), "sp \"Speed\" 0.2500000000\r\nsp \"Name\" \"Bee\"\r\n");
    // The member was changed directly to 0.25, so the writer has to refresh the property before
    // printing it, and does so once.
    EXPECT_EQ(bee->updates, 1);
}

TEST_F(ModuleTest, UnwritableCharactersAreLeftOutWithAWarning) {
    cModule* world = Make("World", "WORLD");
    // Both double quotes, the apostrophe, the CR and the LF are dropped with nothing put in their
    // place, so "hi" and "it's" run together as "hiits".
    world->RegisterStringProperty("Title", -1, "say \"hi\"\r\nit's", 0);
    Make("Bee\"01\n", "BUG", world);
    EXPECT_EQ(Script(world), "sp \"Title\" \"say hiits\"\r\n"
                             "\r\n"
                             "> \"Bee01\"\r\n"
                             "\t<\r\n"
                             "\r\n");
    // One warning per value, however many characters were dropped. The messages carry the module's
    // real name, quote and line break included, because writing strips the output and not the
    // module.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "World[WORLD]: Warning: Cannot write property 'Title' as it is. Quotes "
                               "and line breaks left out.",
                               "Bee\"01\n[BUG]: Warning: Cannot write module name 'Bee\"01\n' as it is. "
                               "Quotes and line breaks left out."}));
}

// ---------------------------------------------------------------------------------------------------
// With the interpreter

class ModuleScriptTest : public InterpreterFixture {
protected:
    // Nothing here keeps the pointer for deletion, unlike Make in the other fixture.
    cModule* AddPlain(cModule* parent, const char* name) {
        cModule* module = NEW cModule();
        module->SetName(name);
        parent->AddChild(module);
        return module;
    }
};

TEST_F(ModuleScriptTest, JoinGroupUsesTheInterpretersGroup) {
    cModule* world = AddPlain(root, "World");
    cModule* bee = AddPlain(world, "Bee");
    cModule* other = AddPlain(root, "Bee");
    cGroup* bugs = bee->JoinGroup("Bugs");
    ASSERT_NE(bugs, nullptr);
    EXPECT_EQ(bugs, interpreter->GetGroup("Bugs"));
    EXPECT_EQ(bee->JoinGroup("Bugs"), bugs);
    // The two modules named "Bee" have different parents and do not clash until they meet in the
    // group. The newcomer is renamed, and the root's list must follow.
    EXPECT_EQ(other->JoinGroup("Bugs"), bugs);
    EXPECT_STREQ(other->GetName().GetText(), "Bee1");
    EXPECT_EQ(root->FindChild("Bee1"), other);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ModuleScriptTest, DeletedCurrentModuleIsForgotten) {
    cModule* world = AddPlain(root, "World");
    interpreter->ExecuteLine("> World");
    ASSERT_EQ(interpreter->GetCurrentModule(), world);
    root->RemoveChild(world);
    delete world;
    EXPECT_NE(interpreter->GetCurrentModule(), world);
    log.Clear();
    // Running one more line shows that the interpreter can carry on after its current module is
    // gone.
    interpreter->ExecuteLine("echo after");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"after"});
}

TEST_F(ModuleScriptTest, StrippedLinesReadBackAsWritten) {
    cModule* saved = AddPlain(root, "Saved");
    saved->RegisterStringProperty("Label", -1, "say \"hi\"\r\nit's", 1);
    cModule* bee = AddPlain(saved, "Bee\"1");
    bee->RegisterStringProperty("Kind", -1, "a'b", 0);
    cString first;
    saved->WriteScript(first, "", true);
    // One warning each for the Label text, the child's name and the child's Kind text.
    EXPECT_EQ(log.Lines().size(), 3u);
    WriteBytes("Data/stripped.osc", first.GetText());

    cModule* fresh = AddPlain(root, "Fresh");
    fresh->RegisterStringProperty("Label", -1, "none", 1);
    // The child is created under the stripped name, so that the script's > "Bee1" line can find
    // it.
    AddPlain(fresh, "Bee1")->RegisterStringProperty("Kind", -1, "none", 0);
    log.Clear();
    fresh->RunScript("stripped");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_STREQ(fresh->GetStringProperty("Label").GetText(), "say hiits");
    EXPECT_STREQ(fresh->FindChild("Bee1")->GetStringProperty("Kind").GetText(), "ab");
    // Writing the loaded tree again must give the same bytes: stripping has already happened, so a
    // second round loses nothing more.
    cString second;
    fresh->WriteScript(second, "", true);
    EXPECT_STREQ(second.GetText(), first.GetText());
}

}  // namespace
