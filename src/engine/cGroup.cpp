// cGroup: the member list of a named group of modules.
#include "engine/cGroup.h"

#include "engine/cModule.h"

cGroup::cGroup() {}

cGroup::~cGroup() {
    // Members that outlive their group must not keep a pointer to it.
    for (int i = members.GetCount() - 1; i >= 0; --i) {
        members[i]->GetGroups().Remove(this);
    }
    members.Clear();
}

void cGroup::AddMember(cModule* module) {
    members.Add(module);
}

void cGroup::RemoveMember(cModule* module) {
    members.Remove(module);
}
