// cBodyList: binary search by name and serial; removal by identity.
#include "render/cBodyList.h"

#include "base/cSearchableArray.h"
#include "render/cBody.h"

namespace {

// Order of (name, serial) against a listed body: < 0, 0 or > 0.
int Compare(const cString& name, uint64_t serial, const cBody* body) {
    const int byName = cSearchableArray::CompareNames(name, body->GetName());
    if (byName != 0) {
        return byName;
    }
    const uint64_t other = body->GetSerial();
    return serial < other ? -1 : (serial > other ? 1 : 0);
}

}  // namespace

int cBodyList::LowerBound(const cString& name, uint64_t serial) const {
    int lo = 0;
    int hi = items.GetCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Compare(name, serial, items[mid]) > 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void cBodyList::Add(cBody* body) {
    if (!body) {
        return;
    }
    int position = LowerBound(body->GetName(), body->GetSerial());
    while (position < items.GetCount() && Compare(body->GetName(), body->GetSerial(), items[position]) == 0) {
        ++position;
    }
    items.Insert(position, body);
}

int cBodyList::IndexOf(const cBody* body) const {
    for (int i = LowerBound(body->GetName(), body->GetSerial()); i < items.GetCount(); ++i) {
        if (items[i] == body) {
            return i;
        }
        if (Compare(body->GetName(), body->GetSerial(), items[i]) != 0) {
            break;
        }
    }
    return -1;
}

bool cBodyList::Contains(const cBody* body) const {
    return body && IndexOf(body) >= 0;
}

bool cBodyList::Remove(cBody* body) {
    if (!body) {
        return false;
    }
    const int index = IndexOf(body);
    if (index >= 0) {
        items.Remove(index);
        return true;
    }
    // A body renamed while listed sits at the place of its old name.
    return items.RemoveValue(body) > 0;
}

cBody* cBodyList::Find(const cString& name) const {
    const int position = LowerBound(name, 0);
    if (position < items.GetCount() && items[position]->GetName() == name) {
        return items[position];
    }
    return nullptr;
}
