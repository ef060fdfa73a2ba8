// cNamedList: a name-sorted list of one kind of named object. It is a cSearchableArray whose entries
// go in and come out as T, so callers neither cast what they find nor can file an object of another
// kind; it still passes wherever a cSearchableArray is taken.
#pragma once

#include <type_traits>

#include "base/cSearchable.h"
#include "base/cSearchableArray.h"
#include "base/cString.h"

template <class T>
class cNamedList : public cSearchableArray {
public:
    cNamedList() = default;

    T* Find(const cString& name) const { return Cast(cSearchableArray::Find(name)); }
    void Add(T* item) { cSearchableArray::Add(item); }
    void AddWithName(T* item, const cString& newName) { cSearchableArray::AddWithName(item, newName); }
    void Remove(T* item) { cSearchableArray::Remove(item); }
    bool Refile(T* item) { return cSearchableArray::Refile(item); }
    T* GetByKey(int index) { return Cast(cSearchableArray::GetByKey(index)); }
    T* operator[](int index) const { return Cast(cSearchableArray::operator[](index)); }

private:
    // Only T goes in, so whatever comes out is a T.
    static T* Cast(cSearchable* item) {
        static_assert(std::is_base_of_v<cSearchable, T>, "a named list holds named objects");
        return static_cast<T*>(item);
    }
};
