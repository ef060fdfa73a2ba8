// cModule: the module tree, property registry and access, group membership and the module script
// form that saved objects are written in.
#include "engine/cModule.h"

#include <cstring>
#include <string>

#include "base/MathUtil.h"
#include "engine/cConsole.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "engine/cPropertyRow.h"

namespace {

// UpdateProperty and CommitProperty recognise the "Name" property by this id, once no table row
// has dealt with the property first.
constexpr int NAME_PROPERTY_ID = 0;
constexpr int NUMBER_WIDTH = 0;  // written numbers: "%0.10f"
constexpr int NUMBER_PRECISION = 10;
const char* const CRLF = "\r\n";

// Appends the text without quotes and line breaks (the script form has no escapes); returns
// whether any was left out.
bool AppendWritable(std::string& out, const char* text) {
    bool stripped = false;
    while (*text) {
        // strcspn measures the run up to the next quote, line break or end of text, so clean
        // stretches are copied whole. For a"b the run is 1: a is copied, the quote is stepped
        // over, then b follows, giving ab and a result of true.
        const size_t keep = std::strcspn(text, "\"'\r\n");
        out.append(text, keep);
        text += keep;
        // Anything but the NUL here is one of the four unwanted characters. Without this test the
        // step would carry the pointer past the end of the text.
        if (*text) {
            stripped = true;
            ++text;
        }
    }
    return stripped;
}

// The property's script line ("sp" with its name and text or numbers), appended to out; nothing for
// a number property without components. Returns whether quotes or line breaks were left out.
bool AppendPropertyLine(std::string& out, const cProperty* property, const char* indent) {
    // Tested before anything is appended, so a skipped property leaves no half line. A string
    // property with empty text still gets its line, ending in an empty pair of quotes.
    if (!property->IsString() && property->GetComponentCount() == 0) {
        return false;
    }
    out += indent;
    out += "sp \"";
    bool stripped = AppendWritable(out, property->GetDisplayName().GetText());
    out += '"';
    if (property->IsString()) {
        out += " \"";
        // The call has to stand left of the ||. The other way round, a name that had already lost
        // a character would short-circuit it and the text would be missing from the line.
        stripped = AppendWritable(out, property->GetText().GetText()) || stripped;
        out += '"';
    } else {
        // Every component follows on the same line: a two-component property "Size" holding 1 and
        // 2.5 becomes sp "Size" 1.0000000000 2.5000000000.
        for (int i = 0; i < property->GetComponentCount(); ++i) {
            char number[256];
            FormatText(number, "%*.*f", NUMBER_WIDTH, NUMBER_PRECISION,
                       static_cast<double>(property->GetValue(i)));
            out += ' ';
            out += number;
        }
    }
    out += CRLF;
    return stripped;
}

void LogUnwritable(const cModule* module, const cProperty* property) {
    module->Log("Cannot write property '" + property->GetDisplayName() +
                    "' as it is. Quotes and line breaks left out.",
                LOG_REFUSED);
}

// Children for which this is true are passed over by WriteScript with everything below them, since
// their block is never opened.
bool ExcludedFromScript(cModule* child) {
    return !child->IsSaveable() || child->GetType() == "PARTICLEHOLDER" || child->GetType() == "CAMERA" ||
           child->FindGroup(cString("Helpers")) != nullptr;
}

// A plain row's member into the property, or the property into the member.
void ReadMember(cModule* module, const cPropertyRow& row, cProperty* property) {
    // The row's kind decides which of its member pointers may be used. The pointer is applied to
    // the module given, so one table serves every object of a class. A kind without a case here,
    // such as COMMIT, leaves the property as it was.
    switch (row.kind) {
        case cPropertyRow::FLOAT:
            property->SetValue(0, module->*row.floatMember);
            return;
        case cPropertyRow::INT:
            // A float holds whole numbers exactly only up to 16777216; a larger member may be
            // rounded, as 16777217 is to 16777216.
            property->SetValue(0, static_cast<float>(module->*row.intMember));
            return;
        case cPropertyRow::BOOL:
            property->SetValue(0, module->*row.boolMember ? 1.0f : 0.0f);
            return;
        case cPropertyRow::VECTOR:
            property->SetVector(module->*row.vectorMember);
            return;
        case cPropertyRow::TEXT:
            property->SetText(module->*row.textMember);
            return;
        default:
            return;
    }
}

// The member is assigned directly and the module is not told. A property whose change must trigger
// further work therefore needs a CUSTOM or COMMIT row, which ApplyProperty sends to CommitProperty
// instead.
void WriteMember(cModule* module, const cPropertyRow& row, const cProperty* property) {
    switch (row.kind) {
        case cPropertyRow::FLOAT:
            module->*row.floatMember = property->GetValue(0);
            return;
        case cPropertyRow::INT:
            module->*row.intMember = TruncateToInt(property->GetValue(0));
            return;
        case cPropertyRow::BOOL:
            // Any number but zero sets the flag, 0.5 and -1 included. ReadMember later gives back
            // 1, not the number that was set.
            module->*row.boolMember = property->GetValue(0) != 0.0f;
            return;
        case cPropertyRow::VECTOR:
            module->*row.vectorMember = property->GetVector();
            return;
        case cPropertyRow::TEXT:
            module->*row.textMember = property->GetText();
            return;
        default:
            return;
    }
}

}  // namespace

// The script form has no escapes: a quote ends a token and a line break ends the line. Those
// characters are left out so that every written line reads back as written. Returns whether any was.
bool cModule::StripUnwritable(const cString& text, cString& out) {
    const char* c = text.GetText();
    // Text with nothing to strip takes this short way and needs no intermediate string.
    if (!std::strpbrk(c, "\"'\r\n")) {
        out = c;
        return false;
    }
    std::string kept;
    AppendWritable(kept, c);
    out = kept.c_str();
    return true;
}

cModule::cModule() : type("UNKNOWN"), parent(nullptr), childCursor(0), saveable(true) {
    name = "Unnamed";
    // WriteProperties and WriteScript walk the list through GetByKey, so the key order is switched
    // on before the first property goes in.
    properties.EnableKeyOrder();
    // The base constructor runs before any derived one, so "Name" is taken from here on and a
    // class that registers it again is refused by AddNewProperty.
    RegisterStringProperty(cString("Name"), NAME_PROPERTY_ID, name, 0);
}

// Undoes every link from both ends: children, groups and parent all hold plain pointers to this
// module. The properties are deleted with it, but the children are not; they live on without a
// parent.
cModule::~cModule() {
    // A script that entered this module must not keep it as its current module.
    if (gInterpreter && gInterpreter != this) {
        // The interpreter is a module too. When it is the one being destroyed, its own members are
        // already gone by the time this base destructor runs, hence the test against this.
        gInterpreter->ForgetModule(this);
    }
    properties.DeleteAll();
    for (int i = 0; i < children.GetCount(); ++i) {
        cModule* child = children[i];
        if (child->parent == this) {
            child->parent = nullptr;
        }
    }
    children.RemoveAll();
    // Runs backwards because each pass takes the entry out of the list; counting up would skip the
    // one that moves into its place.
    for (int i = groups.GetCount() - 1; i >= 0; --i) {
        cGroup* group = groups[i];
        group->RemoveMember(this);
        groups.Remove(group);
    }
    if (parent) {
        parent->children.Remove(this);
    }
    children.Clear();
    properties.Clear();
    groups.Clear();
}

void cModule::RefileInLists() {
    // A list that meets a taken name raises the trailing number, so the other lists must see the new
    // name too; repeat until a whole pass leaves the name alone.
    for (;;) {
        // Has to be a copy, since refiling changes the name itself. If Box1 is free among the
        // siblings but a group raises it to Box2, the pass ends with a different name, and a
        // second pass files Box2 with the parent as well.
        const cString before = name;
        if (parent) {
            parent->children.Refile(this);
        }
        for (int i = 0; i < groups.GetCount(); ++i) {
            groups[i]->GetMembers().Refile(this);
        }
        if (name == before) {
            return;
        }
    }
}

// The name that results may differ from value, because a list that already has it raises the
// number. Read the name back afterwards instead of relying on the one passed in.
void cModule::SetName(const cString& value) {
    name = value;
    RefileInLists();
}

void cModule::ExecuteCommand(cCommand* command) {
    (void)command;
}

// Brings the property up to date from the module, the opposite direction to CommitProperty.
// RefreshProperty comes here for properties without a row or with a CUSTOM one; of those, only the
// name is known at this level and the rest are logged.
void cModule::UpdateProperty(cProperty* property) {
    // A class's table row reaches here only when UpdateProperty is called on its own.
    if (const cPropertyRow* row = property->GetRow(); row && row->kind != cPropertyRow::CUSTOM) {
        ReadMember(this, *row, property);
        return;
    }
    if (property->GetId() == NAME_PROPERTY_ID) {
        property->SetText(name);
        return;
    }
    Log("Cannot update property '" + property->GetDisplayName() + "'. Update not implemented.", LOG_REFUSED);
}

// Carries the property's value into the module. The name goes through SetName, not a plain
// assignment, so that the parent's and the groups' lists are refiled under it.
void cModule::CommitProperty(cProperty* property) {
    if (const cPropertyRow* row = property->GetRow(); row && row->kind != cPropertyRow::CUSTOM) {
        WriteMember(this, *row, property);
        return;
    }
    if (property->GetId() == NAME_PROPERTY_ID) {
        SetName(property->GetText());
        return;
    }
    Log("Cannot commit property '" + property->GetDisplayName() + "'. Commit not implemented.", LOG_REFUSED);
}

// ---------------------------------------------------------------------------------------------------
// Tree

void cModule::AddChild(cModule* child) {
    if (!child) {
        return;
    }
    // A module sits in one child list only.
    if (child->parent) {
        // This also covers a child that is already here: it is taken out and filed again, so it is
        // never listed twice.
        child->parent->children.Remove(child);
    }
    child->parent = this;
    // Adding may raise the child's trailing number. Its groups still have it under the old name,
    // so a changed name means refiling it everywhere; parent is already set by then, which lets
    // the refiling reach this list too.
    const cString before = child->name;
    children.Add(child);
    if (child->name != before) {
        child->RefileInLists();
    }
}

// Renames first and moves second, so AddChild files the module under its new name. With a null
// newParent it is only renamed and stays where it is.
void cModule::AttachToParent(const cString& newName, cModule* newParent) {
    if (newParent && parent && parent != newParent) {
        parent->children.Remove(this);  // the old siblings must not decide the new name
    }
    SetName(newName);
    if (newParent) {
        newParent->AddChild(this);
    }
}

void cModule::RemoveChild(cModule* child) {
    if (child) {
        children.Remove(child);
    }
}

cModule* cModule::FindChild(const cString& childName) const {
    return children.Find(childName);
}

cModule* cModule::GetChild(int index) const {
    // The null for an index out of range is also what ends a walk with NextChild.
    return index >= 0 && index < children.GetCount() ? children[index] : nullptr;
}

// The position is kept in the module, so only one walk over its children can be under way at a
// time; a nested one would move the outer one's place. Start with restart true, then pass false
// until null comes back.
cModule* cModule::NextChild(bool restart) {
    if (restart) {
        childCursor = 0;
    } else {
        ++childCursor;
    }
    return GetChild(childCursor);
}

// Looks at the module itself, then at each child's whole subtree in list order. Names may repeat
// in different branches, and the first one met this way wins.
cModule* cModule::FindInTree(const cString& wanted) {
    if (name == wanted) {
        return this;
    }
    for (int i = 0; i < children.GetCount(); ++i) {
        cModule* found = children[i]->FindInTree(wanted);
        if (found) {
            return found;
        }
    }
    return nullptr;
}

cModule* cModule::FindInTreeByPrefix(const cString& prefix) {
    const int length = prefix.GetLength();
    // An empty prefix compares no characters and so matches the module the search starts from.
    if (name.GetLength() >= length && std::strncmp(name.GetText(), prefix.GetText(), length) == 0) {
        return this;
    }
    for (int i = 0; i < children.GetCount(); ++i) {
        cModule* found = children[i]->FindInTreeByPrefix(prefix);
        if (found) {
            return found;
        }
    }
    return nullptr;
}

// Tries all direct children before going deeper. The module itself does not count as its own
// descendant, and the argument is only compared, never dereferenced.
bool cModule::HasDescendant(const cModule* module) const {
    for (int i = children.GetCount() - 1; i >= 0; --i) {
        if (children[i] == module) {
            return true;
        }
    }
    for (int i = 0; i < children.GetCount(); ++i) {
        if (children[i]->HasDescendant(module)) {
            return true;
        }
    }
    return false;
}

cString cModule::GetPath(const cModule* stop, const cString& separator) const {
    cString path = name;
    if (stop == this) {
        return path;
    }
    // Stop is left out of the path unless it is this module. For Root, Level and Box nested in
    // that order with "/" between, Box gives Root/Level/Box for a null stop, Level/Box for Root
    // and Box for itself. A stop that is no ancestor gives the full path.
    for (const cModule* ancestor = parent; ancestor && ancestor != stop; ancestor = ancestor->parent) {
        path = ancestor->name + separator + path;
    }
    return path;
}

void cModule::SortTree() {
    children.SortByKey();
    for (int i = 0; i < children.GetCount(); ++i) {
        children[i]->SortTree();
    }
}

// ---------------------------------------------------------------------------------------------------
// Properties

cProperty* cModule::FindProperty(const cString& propertyName) const {
    return properties.Find(propertyName);
}

cProperty* cModule::AddNewProperty(const cString& propertyName, int id, int writeKey) {
    // Returning null tells the registering methods to leave the defaults alone, so the property
    // that already has the name keeps its value.
    if (FindProperty(propertyName)) {
        Log("Cannot register property '" + propertyName + "'. Name already exists.", LOG_REFUSED);
        return nullptr;
    }
    cProperty* property = NEW cProperty();
    property->SetName(propertyName);
    property->Init(propertyName, id);
    property->SetKey(writeKey);
    properties.Add(property);
    return property;
}

void cModule::RegisterProperty(const cString& propertyName, int id, float defaultValue, int writeKey) {
    if (cProperty* property = AddNewProperty(propertyName, id, writeKey)) {
        property->SetValue(0, defaultValue);
    }
}

void cModule::RegisterStringProperty(const cString& propertyName, int id, const cString& defaultText,
                                     int writeKey) {
    if (cProperty* property = AddNewProperty(propertyName, id, writeKey)) {
        property->SetIsString(true);
        property->SetText(defaultText);
    }
}

// The defaults go into the properties only. Nothing is applied, so the members keep what the
// constructors gave them.
void cModule::RegisterProperties(const cPropertyRow* rows, int count) {
    for (int i = 0; i < count; ++i) {
        const cPropertyRow& row = rows[i];
        if (cProperty* property = AddNewProperty(row.name, row.id, row.writeKey)) {
            if (row.isString) {
                property->SetIsString(true);
                property->SetText(row.text);
            } else {
                property->SetValue(0, row.number);
            }
            // The row is a reference, so this is the address of the caller's table entry, and the
            // table must stay in place for as long as the property may use it.
            property->SetRow(&row);
        }
    }
}

// Called before each read or write-out, because members change without their properties being
// told. A negative id marks a property with nothing behind it in the module: its own value is the
// data.
void cModule::RefreshProperty(cProperty* property) {
    if (property->GetId() < 0) {
        return;
    }
    const cPropertyRow* row = property->GetRow();
    if (!row || row->kind == cPropertyRow::CUSTOM) {
        UpdateProperty(property);
    } else if (row->IsPlain()) {
        ReadMember(this, *row, property);
    }
}

// The counterpart of RefreshProperty, called once the property holds its new value. A COMMIT row
// differs from a plain one only in this direction: it goes through CommitProperty, while a refresh
// does not call UpdateProperty for it.
void cModule::ApplyProperty(cProperty* property) {
    if (property->GetId() < 0 || property->IsLocked()) {
        return;
    }
    const cPropertyRow* row = property->GetRow();
    if (!row || row->kind == cPropertyRow::CUSTOM || row->kind == cPropertyRow::COMMIT) {
        CommitProperty(property);
    } else if (row->IsPlain()) {
        WriteMember(this, *row, property);
    }
}

// A missing property yields 0, which looks the same as a real zero; HasProperty tells the two
// apart.
float cModule::GetProperty(const cString& propertyName, int component) {
    cProperty* property = FindProperty(propertyName);
    if (!property) {
        Log("Cannot get property '" + propertyName + "'. Property not found.", LOG_MISSING);
        return 0.0f;
    }
    RefreshProperty(property);
    return property->GetValue(component);
}

void cModule::SetProperty(const cString& propertyName, int component, float value) {
    cProperty* property = FindProperty(propertyName);
    if (!property) {
        Log("Cannot set property '" + propertyName + "'. Property not found.", LOG_MISSING);
        return;
    }
    // The value has to be stored first, as ApplyProperty takes it from the property and not from
    // an argument.
    property->SetValue(component, value);
    ApplyProperty(property);
}

cString cModule::GetStringProperty(const cString& propertyName) {
    cProperty* property = FindProperty(propertyName);
    // A number property asked for as text is treated and logged like one that does not exist.
    if (!property || !property->IsString()) {
        Log("Cannot get string property '" + propertyName + "'. Property not found.", LOG_MISSING);
        return cString();
    }
    RefreshProperty(property);
    return property->GetText();
}

void cModule::SetStringProperty(const cString& propertyName, const cString& text) {
    cProperty* property = FindProperty(propertyName);
    if (!property || !property->IsString()) {
        Log("Cannot set string property '" + propertyName + "'. Property not found.", LOG_MISSING);
        return;
    }
    property->SetText(text);
    ApplyProperty(property);
}

// From here on ApplyProperty no longer passes the property's value to the module, and both
// WriteProperties and WriteScript leave it out. Reading it still works.
void cModule::LockProperty(const cString& propertyName) {
    cProperty* property = FindProperty(propertyName);
    if (!property) {
        Log("Cannot lock property '" + propertyName + "'. Property not found.", LOG_MISSING);
        return;
    }
    property->Lock();
}

bool cModule::HasProperty(const cString& propertyName) const {
    return FindProperty(propertyName) != nullptr;
}

bool cModule::HasStringProperty(const cString& propertyName) const {
    const cProperty* property = FindProperty(propertyName);
    return property && property->IsString();
}

// ---------------------------------------------------------------------------------------------------
// Script form

void cModule::WritePropertyLine(cString& out, cProperty* property, const cString& indent) {
    // The line is built on its own and added to the script at once: the script is long, and each
    // addition may move it.
    std::string line;
    const bool stripped = AppendPropertyLine(line, property, indent.GetText());
    out += line.c_str();
    if (stripped) {
        LogUnwritable(this, property);
    }
}

// The flat form: no indent, no children, and the name included as an ordinary property, unlike
// WriteScript.
void cModule::WriteProperties(cString& out) {
    for (int i = 0; i < properties.GetCount(); ++i) {
        cProperty* property = properties.GetByKey(i);
        if (property->IsLocked()) {
            continue;
        }
        RefreshProperty(property);
        WritePropertyLine(out, property, cString());
    }
}

void cModule::WriteScript(cString& out, const cString& indent, bool withChildren) {
    // Leaves out the children as well, even those that are saveable themselves.
    if (!saveable) {
        return;
    }
    // The lines and the children's blocks are written into one growing text, added to out at once:
    // out may be long, and each addition may move it.
    std::string text;
    for (int i = 0; i < properties.GetCount(); ++i) {
        cProperty* property = properties.GetByKey(i);
        // The name already stands in the "> " line that the parent writes around this block. For
        // the outermost module no such line is written here.
        if (property->IsLocked() || property->GetName() == "Name") {
            continue;
        }
        RefreshProperty(property);
        if (AppendPropertyLine(text, property, indent.GetText())) {
            LogUnwritable(this, property);
        }
    }
    // With an empty indent, a child Box gives a blank line, > "Box", its own lines one tab in,
    // then a tab and <, and another blank line. The closing < stands at the child's indent, not at
    // that of its opening line.
    if (withChildren) {
        const cString childIndent = indent + "\t";
        for (int i = 0; i < children.GetCount(); ++i) {
            cModule* child = children[i];
            if (ExcludedFromScript(child)) {
                continue;
            }
            text += CRLF;
            text += indent.GetText();
            text += "> \"";
            if (AppendWritable(text, child->name.GetText())) {
                child->Log("Cannot write module name '" + child->name +
                               "' as it is. Quotes and line breaks left out.",
                           LOG_REFUSED);
            }
            text += '"';
            text += CRLF;
            cString block;
            child->WriteScript(block, childIndent, true);
            text += block.GetText();
            text += childIndent.GetText();
            text += "<";
            text += CRLF;
            text += CRLF;
        }
    }
    out += text.c_str();
}

// ---------------------------------------------------------------------------------------------------
// Groups

cGroup* cModule::JoinGroup(const cString& groupName) {
    cGroup* group = FindGroup(groupName);
    if (group) {
        return group;
    }
    if (!gInterpreter) {
        return nullptr;
    }
    // GetGroup creates a group that does not exist yet, so joining by name fails only when there
    // is no interpreter.
    return JoinGroup(gInterpreter->GetGroup(groupName));
}

cGroup* cModule::JoinGroup(cGroup* group) {
    if (!group) {
        return nullptr;
    }
    // Membership is decided by the group's name, so the group returned may be another object than
    // the one passed in.
    cGroup* existing = FindGroup(group->GetName());
    if (existing) {
        return existing;
    }
    const cString before = name;
    group->AddMember(this);
    // Added before the refiling below, so that RefileInLists also covers the new group. The link
    // is kept on both sides: the group lists the module and the module lists the group.
    groups.Add(group);
    if (name != before) {
        RefileInLists();
    }
    return group;
}

void cModule::LeaveGroup(const cString& groupName) {
    cGroup* group = FindGroup(groupName);
    if (!group) {
        return;
    }
    // Both sides of the link go together. A name that was raised on joining stays as it is.
    group->RemoveMember(this);
    groups.Remove(group);
}

cGroup* cModule::FindGroup(const cString& groupName) const {
    return groups.Find(groupName);
}

// ---------------------------------------------------------------------------------------------------
// Scripts and log

bool cModule::Execute(const cString& line) {
    // Without an interpreter the line is dropped and the result is false, the same as for any line
    // that does not terminate.
    return gInterpreter ? gInterpreter->ExecuteLine(line, this) : false;
}

void cModule::RunScript(const cString& scriptName) {
    if (gInterpreter) {
        gInterpreter->RunFile(scriptName, this);
    }
}

void cModule::Log(const cString& message, int level) const {
    LogMessage(message, level, name, type);
}
