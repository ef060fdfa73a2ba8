// cPropertyRow: one row of a module class's property table: the property's name, id, default and
// write key, how its value is kept, and for a plain value the member that holds it. A class lists
// its properties in one table in their registration order; `cModule::RegisterProperties` registers
// them, and reads and writes of a plain value run through the row without the class's switches.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cVector.h"

class cModule;

struct cPropertyRow {
    enum Kind : uint8_t {
        CUSTOM,  // reads and writes go through the class's UpdateProperty and CommitProperty
        COMMIT,  // the value lives in the property; a write goes through CommitProperty
        STORED,  // the value lives in the property
        FLOAT,   // a float member: component 0
        INT,     // a 32-bit integer member: component 0, a write truncated toward zero
        BOOL,    // a flag member: component 0 is 1 or 0, a write sets it unless 0
        VECTOR,  // a vector member: components 0 to 2
        TEXT,    // a string member: the text
    };

    const char* name;
    int32_t id;
    Kind kind;
    bool isString;     // a text property (TEXT rows always)
    float number;      // the default of a number property
    const char* text;  // the default of a text property
    int32_t writeKey;  // the sort key of the written line
    // The member of a plain row, as a member of the module base; the one of the row's kind is set.
    float cModule::*floatMember = nullptr;
    int32_t cModule::*intMember = nullptr;
    bool cModule::*boolMember = nullptr;
    cVector cModule::*vectorMember = nullptr;
    cString cModule::*textMember = nullptr;

    bool IsPlain() const { return kind >= FLOAT; }

    // A number or text property of a kind without a member: CUSTOM, COMMIT or STORED.
    static constexpr cPropertyRow Number(const char* name, int32_t id, Kind kind, float value = 0.0f,
                                         int32_t writeKey = 0) {
        return {name, id, kind, false, value, "", writeKey};
    }
    static constexpr cPropertyRow Text(const char* name, int32_t id, Kind kind, const char* value = "",
                                       int32_t writeKey = 0) {
        return {name, id, kind, true, 0.0f, value, writeKey};
    }
    // A plain value in a member of the module class T; the member's type gives the kind.
    template <class T>
    static constexpr cPropertyRow Member(const char* name, int32_t id, float T::*member, float value = 0.0f,
                                         int32_t writeKey = 0) {
        cPropertyRow row = Number(name, id, FLOAT, value, writeKey);
        row.floatMember = static_cast<float cModule::*>(member);
        return row;
    }
    template <class T>
    static constexpr cPropertyRow Member(const char* name, int32_t id, int32_t T::*member, float value = 0.0f,
                                         int32_t writeKey = 0) {
        cPropertyRow row = Number(name, id, INT, value, writeKey);
        row.intMember = static_cast<int32_t cModule::*>(member);
        return row;
    }
    template <class T>
    static constexpr cPropertyRow Member(const char* name, int32_t id, bool T::*member, float value = 0.0f,
                                         int32_t writeKey = 0) {
        cPropertyRow row = Number(name, id, BOOL, value, writeKey);
        row.boolMember = static_cast<bool cModule::*>(member);
        return row;
    }
    template <class T>
    static constexpr cPropertyRow Member(const char* name, int32_t id, cVector T::*member, float value = 0.0f,
                                         int32_t writeKey = 0) {
        cPropertyRow row = Number(name, id, VECTOR, value, writeKey);
        row.vectorMember = static_cast<cVector cModule::*>(member);
        return row;
    }
    template <class T>
    static constexpr cPropertyRow Member(const char* name, int32_t id, cString T::*member,
                                         const char* value = "", int32_t writeKey = 0) {
        cPropertyRow row = Text(name, id, TEXT, value, writeKey);
        row.textMember = static_cast<cString cModule::*>(member);
        return row;
    }
};
