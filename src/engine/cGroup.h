// cGroup: a named set of modules, owned by the interpreter. Membership is recorded on both sides:
// the group's members and the module's groups.
#pragma once

#include "base/cNamedList.h"
#include "base/cSearchable.h"
#include "base/cString.h"

class cModule;

class cGroup : public cSearchable {
public:
    cGroup();
    // Empties the member list and takes the group out of each member's groups.
    ~cGroup() override;

    // The members of the interpreter's group of that name; null when there is no such group.
    static cNamedList<cModule>* MembersOf(const cString& name);

    cNamedList<cModule>& GetMembers() { return members; }
    // Only the member list: cModule::JoinGroup and LeaveGroup keep both sides in step. A member
    // whose name is taken in the list gets a numbered form of it.
    void AddMember(cModule* module);
    void RemoveMember(cModule* module);

private:
    cNamedList<cModule> members;  // cModule*, sorted by name; not owned
};
