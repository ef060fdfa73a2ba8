// cSearchableArray: a list of named objects kept sorted by name (unsigned bytes, case-sensitive) for
// binary search, with an optional second order by key, largest first. Adding a taken name raises the
// name's trailing number until it is free, so names within one list are unique. The list owns its
// items only through DeleteAll.
#pragma once

#include "base/cArray.h"
#include "base/cSearchable.h"
#include "base/cString.h"

class cSearchableArray : public cTracked {
public:
    cSearchableArray() = default;

    // Byte-wise order of two names as unsigned bytes; a prefix sorts first. <0, 0 or >0.
    static int CompareNames(const cString& a, const cString& b);

    // Binary search: the index of the item named name, else the index where it would be inserted
    // (0 .. count); -1 for an empty list. comparison receives the last comparison made (searched
    // name against the item's; 0 when none was made).
    int Search(const cString& name, int* comparison = nullptr) const;
    cSearchable* Find(const cString& name) const;  // null when absent

    // Inserts the item at its name position, renaming it while its name is taken.
    void Add(cSearchable* item);
    void AddWithName(cSearchable* item, const cString& newName);
    // Removes this very item, even when its name changed after it was added.
    void Remove(cSearchable* item);
    void RemoveByName(const cString& name);
    // Moves a listed item to the name position of its current name (renamed on a clash), for an
    // item renamed while listed; its place in the key order stays. An item that is not listed is
    // left alone. Returns whether it was listed.
    bool Refile(cSearchable* item);
    // The next name a taken name is raised to: its trailing number + 1 ("bed" gives "bed1", "bed09"
    // gives "bed10"), as Add renames an item while its name is taken.
    static void RaiseTrailingNumber(cString& name);

    void RemoveAll();  // empties both orders; storage and items are kept
    void Clear();      // empties both orders and frees their storage; items are kept
    // Deletes every item, then empties both orders (storage kept). Each item leaves the list before
    // its destructor runs, so a destructor may take its object out of this list.
    void DeleteAll();

    // Key order: turned on by the first of these calls and kept in step with every change after it.
    void EnableKeyOrder();
    void SortByKey();
    // Sorts first when the key order has changed; null outside 0 .. count - 1.
    cSearchable* GetByKey(int index);
    bool IsKeyOrderInUse() const { return keyOrderInUse; }

    int GetCount() const { return byName.GetCount(); }
    cSearchable* operator[](int index) const { return byName[index]; }  // name order

private:
    // Removes the item from byName: at its name position, else wherever the pointer is.
    bool RemoveFromNames(cSearchable* item);
    // Inserts the item into byName at its name position, renaming it while its name is taken.
    void InsertByName(cSearchable* item);

    cArray<cSearchable*> byName;  // every item, names ascending and unique; not owned
    cArray<cSearchable*> byKey;   // every item while keyOrderInUse, largest key first when sorted
    bool keyOrderInUse = false;   // byKey follows every change of byName
    bool keyOrderSorted = false;  // byKey is sorted
};
