// cBodyList: a list of bodies kept in name order, bodies of equal names side by side in the order of
// their creation serials. Unlike the name-sorted lists of the module tree it never renames a body:
// names are script identities, and a bookkeeping list (connections, physics entities, hash cells,
// neighbours) must not change them. Bodies are found and removed by identity; nothing is owned.
// Storage grows geometrically: neighbour lists of crowded cells take thousands of entries.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "base/cTracked.h"

class cBody;

class cBodyList : public cTracked {
public:
    cBodyList() = default;
    ~cBodyList() { Clear(); }
    cBodyList(const cBodyList&) = delete;
    cBodyList& operator=(const cBodyList&) = delete;

    // Inserts the body after every listed body that sorts before or with it. Duplicates are allowed;
    // callers that want each body once test Contains first.
    void Add(cBody* body);
    // Adds the body unless it is listed already (by identity); true when it was added.
    bool AddUnique(cBody* body);
    // Removes one entry of this very body; false when it was not listed.
    bool Remove(cBody* body);
    // Removes every entry of this very body (a list of unique bodies where one was renamed while
    // listed can hold it twice: the search by its new name misses the entry at its old place); false
    // when it was not listed.
    bool RemoveEvery(const cBody* body);
    // Binary search: a body renamed while listed is not found here (Remove still finds it).
    bool Contains(const cBody* body) const;
    // The first listed body of that name, or null.
    cBody* Find(const cString& name) const;

    void RemoveAll() { count = 0; }  // storage kept
    void Clear();                    // storage freed

    int GetCount() const { return count; }
    cBody* operator[](int index) const { return items[index].body; }
    // The creation serial of entry index, read without touching the body.
    uint64_t GetSerial(int index) const { return items[index].serial; }
    cBody* GetLast() const { return count > 0 ? items[count - 1].body : nullptr; }

private:
    // Index of the first entry that does not sort before (name, serial).
    int LowerBound(const char* name, uint64_t serial) const;
    int IndexOf(const cBody* body) const;  // by binary search; -1 when absent
    void Insert(int position, cBody* body);

    struct cEntry {
        cBody* body;      // not owned
        uint64_t serial;  // the body's, kept beside it for the walks that filter by it
    };

    cEntry* items = nullptr;  // name order, then serial; tracked memory
    int count = 0;
    int capacity = 0;  // entries
};
