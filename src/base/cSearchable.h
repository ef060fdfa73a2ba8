// cSearchable: a named object with a sort key, the element of the name-sorted lists. Nearly every
// object the engine finds by name (modules, properties, commands, groups, hash cells) derives from it.
#pragma once

#include "base/cSortable.h"
#include "base/cString.h"

class cSearchable : public cSortable {
public:
    cSearchable() = default;
    virtual ~cSearchable() = default;

    // Assigns the name. It does not move the object within any list that holds it; overrides that
    // must stay findable re-file themselves (cSearchableArray::Refile).
    virtual void SetName(const cString& value) { name = value; }
    const cString& GetName() const { return name; }

protected:
    // The lists rename an item without going through the virtual SetName.
    friend class cSearchableArray;

    cString name;
};
