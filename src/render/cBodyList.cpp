// cBodyList: binary search by name and serial; removal by identity.
#include "render/cBodyList.h"

#include <cstring>

#include "render/cBody.h"

namespace {

// Order of (name, serial) against a listed body: < 0, 0 or > 0. Names compare as unsigned bytes, a
// prefix first, as in the module lists.
int Compare(const char* name, uint64_t serial, const cBody* body) {
    const int byName = std::strcmp(name, body->GetName().GetText());
    if (byName != 0) {
        return byName;
    }
    const uint64_t other = body->GetSerial();
    return serial < other ? -1 : (serial > other ? 1 : 0);
}

}  // namespace

void cBodyList::Clear() {
    if (items) {
        MemFree(items);
    }
    items = nullptr;
    count = 0;
    capacity = 0;
}

int cBodyList::LowerBound(const char* name, uint64_t serial) const {
    // Bodies made later mostly come last: try the end first.
    if (count == 0 || Compare(name, serial, items[count - 1]) > 0) {
        return count;
    }
    int lo = 0;
    int hi = count - 1;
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

void cBodyList::Insert(int position, cBody* body) {
    if (count == capacity) {
        const int grown = capacity < 8 ? 8 : capacity * 2;
        items = static_cast<cBody**>(
            MemReallocate(items, static_cast<size_t>(grown) * sizeof(cBody*), "cBodyList.cpp", __LINE__));
        capacity = grown;
    }
    std::memmove(items + position + 1, items + position,
                 static_cast<size_t>(count - position) * sizeof(cBody*));
    items[position] = body;
    ++count;
}

void cBodyList::Add(cBody* body) {
    if (!body) {
        return;
    }
    const char* name = body->GetName().GetText();
    int position = LowerBound(name, body->GetSerial());
    while (position < count && Compare(name, body->GetSerial(), items[position]) == 0) {
        ++position;
    }
    Insert(position, body);
}

int cBodyList::IndexOf(const cBody* body) const {
    const char* name = body->GetName().GetText();
    for (int i = LowerBound(name, body->GetSerial()); i < count; ++i) {
        if (items[i] == body) {
            return i;
        }
        if (Compare(name, body->GetSerial(), items[i]) != 0) {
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
    int index = IndexOf(body);
    if (index < 0) {
        // A body renamed while listed sits at the place of its old name.
        for (int i = count - 1; i >= 0 && index < 0; --i) {
            if (items[i] == body) {
                index = i;
            }
        }
        if (index < 0) {
            return false;
        }
    }
    std::memmove(items + index, items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(cBody*));
    --count;
    return true;
}

cBody* cBodyList::Find(const cString& name) const {
    const int position = LowerBound(name.GetText(), 0);
    if (position < count && name == items[position]->GetName()) {
        return items[position];
    }
    return nullptr;
}
