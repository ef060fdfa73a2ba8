// cGroup: a named set of modules, owned by the interpreter. Membership is recorded on both sides:
// the group's members and the module's groups.
#pragma once

#include "base/cSearchable.h"
#include "base/cSearchableArray.h"

class cModule;

class cGroup : public cSearchable {
public:
    cGroup();
    ~cGroup() override;  // only empties the member list

    cSearchableArray& GetMembers() { return members; }
    void AddMember(cModule* module);
    void RemoveMember(cModule* module);

private:
    cSearchableArray members;  // cModule*, sorted by name; not owned
};
