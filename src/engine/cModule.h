// cModule: the scriptable object of the engine. A named node of the object tree with a type name,
// child modules, typed properties and memberships in named groups; scripts address it by path, read
// and write its properties and send it commands, and saving writes it back as script text.
#pragma once

#include <cstdint>

#include "base/cNamedList.h"
#include "base/cSearchable.h"
#include "base/cString.h"

class cCommand;
class cGroup;
class cProperty;
struct cPropertyRow;

class cModule : public cSearchable {
public:
    cModule();
    // Deletes the properties, leaves every group, leaves a parent that still lists it and clears the
    // parent field of the children it leaves behind (children are not deleted).
    ~cModule() override;

    // Re-files the module in every sorted list that holds it (its parent's children, its groups).
    void SetName(const cString& name) override;
    virtual void ExecuteCommand(cCommand* command);
    virtual void UpdateProperty(cProperty* property);
    virtual void CommitProperty(cProperty* property);
    virtual void WriteProperties(cString& out);
    // Appends the module's script form to out: property lines and, with children, a block per child.
    virtual void WriteScript(cString& out, const cString& indent, bool withChildren);

    // Tree
    // Takes the child out of the child list of the parent it had, if that still lists it.
    void AddChild(cModule* child);
    void AttachToParent(const cString& name, cModule* newParent);
    void RemoveChild(cModule* child);  // the child's parent field stays
    cModule* FindChild(const cString& name) const;
    cModule* NextChild(bool restart);
    cModule* FindInTree(const cString& name);
    cModule* FindInTreeByPrefix(const cString& prefix);
    bool HasDescendant(const cModule* module) const;
    cString GetPath(const cModule* stop, const cString& separator) const;
    void SortTree();
    int GetChildCount() const { return children.GetCount(); }
    cModule* GetChild(int index) const;  // name order
    cNamedList<cModule>& GetChildren() { return children; }

    const cString& GetType() const { return type; }
    void SetType(const cString& value) { type = value; }
    cModule* GetParent() const { return parent; }
    void SetParent(cModule* value) { parent = value; }
    bool IsSaveable() const { return saveable; }
    void ClearSaveable() { saveable = false; }
    // Class bits that the per-frame walks test in place of a dynamic_cast: a class that needs one sets
    // its bit in its constructor and clears it as its destructor ends, so the bit says what a
    // dynamic_cast would.
    bool HasKind(uint32_t bit) const { return (kinds & bit) != 0; }

    // Properties
    void RegisterProperty(const cString& name, int id, float defaultValue, int writeKey);
    void RegisterStringProperty(const cString& name, int id, const cString& defaultText, int writeKey);
    // Registers the properties of a class's table in its order (equal write keys keep that order).
    void RegisterProperties(const cPropertyRow* rows, int count);
    template <int N>
    void RegisterProperties(const cPropertyRow (&rows)[N]) {
        RegisterProperties(rows, N);
    }
    // Brings a routed property (id 0 and up) up to date from the module: a plain row from its
    // member, a stored one stays as it is, any other through UpdateProperty.
    void RefreshProperty(cProperty* property);
    // Hands a routed, unlocked property's value to the module: a plain row into its member, a stored
    // one stays in the property, any other through CommitProperty.
    void ApplyProperty(cProperty* property);
    float GetProperty(const cString& name, int component = 0);
    void SetProperty(const cString& name, int component, float value);
    void SetProperty(const cString& name, float value, int component) = delete;  // arguments swapped
    cString GetStringProperty(const cString& name);
    void SetStringProperty(const cString& name, const cString& text);
    void LockProperty(const cString& name);
    bool HasProperty(const cString& name) const;
    bool HasStringProperty(const cString& name) const;
    cProperty* FindProperty(const cString& name) const;
    cNamedList<cProperty>& GetProperties() { return properties; }

    // Groups
    // The interpreter's group of that name (created when missing) with this module as a member;
    // null when no interpreter exists.
    cGroup* JoinGroup(const cString& name);
    // Joins this very group (both sides); the module's group of the same name when it has one.
    cGroup* JoinGroup(cGroup* group);
    void LeaveGroup(const cString& name);
    cGroup* FindGroup(const cString& name) const;
    cNamedList<cGroup>& GetGroups() { return groups; }

    // The script form has no escapes: out is the text without quotes and line breaks, so that a
    // written line reads back as written. Returns whether any was left out.
    static bool StripUnwritable(const cString& text, cString& out);

    // Scripts and log
    bool Execute(const cString& line);
    void RunScript(const cString& name);
    void Log(const cString& message, int level) const;

private:
    // Files the module again under its current name in its parent's children and its groups'
    // members until no list has to raise its trailing number any more.
    void RefileInLists();
    void WritePropertyLine(cString& out, cProperty* property, const cString& indent);
    // A new property filed under its name, or null with the refusal logged when the name is taken.
    cProperty* AddNewProperty(const cString& propertyName, int id, int writeKey);

protected:
    cString type;                      // upper case, "UNKNOWN" after construction
    cNamedList<cModule> children;      // cModule*, by name; not owned
    cNamedList<cProperty> properties;  // cProperty*, by name; key order = write order; owned
    cModule* parent;                   // null for a root; not owned
    int childCursor;                   // position of NextChild
    cNamedList<cGroup> groups;         // cGroup*, by name; owned by the interpreter
    bool saveable;                     // written by WriteScript
    uint32_t kinds = 0;                // class bits (HasKind), set by the classes' constructors
};
