// cProperty: storage of one module property, its float components and its text.
#include "engine/cProperty.h"

// Keeps a property's numbers in an array that grows on write and reads as 0 past its end, so
// callers can use an index without checking the count first.
cProperty::cProperty() : id(0), displayName("Property"), isString(false), locked(false), row(nullptr) {}

cProperty::~cProperty() {
    components.Free();
}

void cProperty::Init(const cString& newDisplayName, int newId) {
    displayName = newDisplayName;
    id = newId;
}

void cProperty::SetValue(int index, float value) {
    if (index < 0) {
        return;
    }
    const int oldCount = components.GetCount();
    if (index >= oldCount) {
        components.SetCount(index + 1);
        // Writing index 2 into an empty property raises the count to 3 and zeroes components 0 and
        // 1.
        for (int i = oldCount; i < index; ++i) {
            components[i] = 0.0f;
        }
    }
    components[index] = value;
}

float cProperty::GetValue(int index) const {
    return index >= 0 && index < components.GetCount() ? components[index] : 0.0f;
}

void cProperty::SetVector(const cVector& v) {
    SetValue(0, v.x);
    SetValue(1, v.y);
    SetValue(2, v.z);
}

cVector cProperty::GetVector() const {
    return cVector(GetValue(0), GetValue(1), GetValue(2));
}
