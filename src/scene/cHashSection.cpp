// cHashSection: neighbour links along the cell hierarchy.
#include "scene/cHashSection.h"

#include "scene/cBoundedObject.h"

cHashSection::~cHashSection() {
    objects.Clear();
    children.Clear();
}

void cHashSection::Link(cBoundedObject* a, cBoundedObject* b) {
    if (a == b) {
        return;
    }
    a->GetNeighbours().AddUnique(b);
    b->GetNeighbours().AddUnique(a);
}

void cHashSection::LinkWithAncestors(cBoundedObject* object) {
    if (parent) {
        parent->LinkWithSelfAndAncestors(object);
    }
}

void cHashSection::LinkWithSelfAndAncestors(cBoundedObject* object) {
    // Level 0 first: objects filed earlier sit on coarser levels, so the lists mostly grow at their end.
    LinkWithAncestors(object);
    for (int i = 0; i < objects.GetCount(); ++i) {
        Link(object, static_cast<cBoundedObject*>(objects[i]));
    }
}

void cHashSection::LinkWithSubtree(cBoundedObject* object) {
    for (int i = 0; i < objects.GetCount(); ++i) {
        Link(object, static_cast<cBoundedObject*>(objects[i]));
    }
    for (int i = 0; i < children.GetCount(); ++i) {
        static_cast<cHashSection*>(children[i])->LinkWithSubtree(object);
    }
}
