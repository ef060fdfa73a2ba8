// cGroup: the member list of a named group of modules.
#include "engine/cGroup.h"

#include "engine/cInterpreter.h"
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

cNamedList<cModule>* cGroup::MembersOf(const cString& name) {
    cGroup* group = gInterpreter ? gInterpreter->FindGroupByName(name) : nullptr;
    return group ? &group->GetMembers() : nullptr;
}
