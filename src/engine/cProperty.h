// cProperty: one named value of a module: a text or a list of float components. Properties with an
// id of 0 or more route reads through their module's UpdateProperty and writes through CommitProperty.
#pragma once

#include "base/cArray.h"
#include "base/cSearchable.h"
#include "base/cString.h"
#include "base/cVector.h"

struct cPropertyRow;

class cProperty : public cSearchable {
public:
    cProperty();
    ~cProperty() override;

    void Init(const cString& displayName, int id);  // sets the display name and the id

    // Stores a component, growing the count to index + 1; components in between become 0.
    void SetValue(int index, float value);
    float GetValue(int index) const;  // 0 at or past the count
    int GetComponentCount() const { return components.GetCount(); }
    // Cuts or grows the components to count (new ones 0): a line with more components than the
    // property had leaves them, and only this takes them away again.
    void SetComponentCount(int count) { components.SetCount(count < 0 ? 0 : count); }
    void SetVector(const cVector& v);
    cVector GetVector() const;

    const cString& GetText() const { return text; }
    void SetText(const cString& value) { text = value; }
    bool IsString() const { return isString; }
    void SetIsString(bool value) { isString = value; }
    int GetId() const { return id; }
    const cString& GetDisplayName() const { return displayName; }
    bool IsLocked() const { return locked; }
    void Lock() { locked = true; }
    // The row of its module class's table that registered it; null for one registered alone.
    const cPropertyRow* GetRow() const { return row; }
    void SetRow(const cPropertyRow* value) { row = value; }

private:
    int id;                    // >= 0: routed through the module; < 0: plain storage
    cString displayName;       // name used in messages and written scripts
    cArray<float> components;  // numeric value
    cString text;              // string value
    bool isString;
    bool locked;              // no commit, not written
    const cPropertyRow* row;  // not owned; static
};
