// EntityCast: the one way to tell a module's entity class: its module type, and the typed cast
// that checks the type first and the class after it, so that a module of another class never
// passes for one of the entity's.
#pragma once

#include "engine/cModule.h"

inline bool IsType(const cModule* module, const char* typeName) {
    return module && module->GetType() == typeName;
}

// The module as the entity class T (one with a TYPE), or null when it is none.
template <class T>
T* EntityCast(cModule* module) {
    return IsType(module, T::TYPE) ? dynamic_cast<T*>(module) : nullptr;
}

template <class T>
const T* EntityCast(const cModule* module) {
    return IsType(module, T::TYPE) ? dynamic_cast<const T*>(module) : nullptr;
}
