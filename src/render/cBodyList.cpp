// cBodyList: binary search by name and serial; removal by identity.
#include "render/cBodyList.h"

#include <cstring>

#include "render/cBody.h"

namespace {

// Order of (name, serial) against a listed body: < 0, 0 or > 0. Names compare as unsigned bytes, a
// prefix first, as in the module lists.
// strcmp's order, inline: the lists compare short names, mostly equal ones, thousands of times a step.
int CompareText(const char* a, const char* b) {
    // Bytes are read as unsigned because char may be signed, and a byte above 127 would then sort
    // before the plain letters.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    // Testing only x for the end is enough: where b ends first the bytes differ and the loop
    // stops, so neither text is read past its terminator.
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// A template because cEntry is private to cBodyList and cannot be named here. The name is read
// live from the body, so a listed body must still exist.
template <typename Entry>
int Compare(const char* name, uint64_t serial, const Entry& entry) {
    const int byName = CompareText(name, entry.body->GetName().GetText());
    if (byName != 0) {
        return byName;
    }
    // Compared, not subtracted: a 64-bit difference cut to int could lose its sign.
    return serial < entry.serial ? -1 : (serial > entry.serial ? 1 : 0);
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
    // The test above showed that the last entry does not sort before the key, so the answer is at
    // most count - 1.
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
        // Capacity goes 0, 8, 16, 32, so long runs of adds reallocate rarely.
        const int grown = capacity < 8 ? 8 : capacity * 2;
        items = static_cast<cEntry*>(
            MemReallocate(items, static_cast<size_t>(grown) * sizeof(cEntry), "cBodyList.cpp", __LINE__));
        capacity = grown;
    }
    // memmove, as the ranges overlap: inserting at 1 of 3 entries shifts entries 1 and 2 to 2 and
    // 3.
    std::memmove(items + position + 1, items + position,
                 static_cast<size_t>(count - position) * sizeof(cEntry));
    items[position] = cEntry{body, body->GetSerial()};
    ++count;
}

void cBodyList::Add(cBody* body) {
    if (!body) {
        return;
    }
    const char* name = body->GetName().GetText();
    int position = LowerBound(name, body->GetSerial());
    // Steps past entries of equal name and serial, so a duplicate lands behind them.
    while (position < count && Compare(name, body->GetSerial(), items[position]) == 0) {
        ++position;
    }
    Insert(position, body);
}

bool cBodyList::AddUnique(cBody* body) {
    if (!body) {
        return false;
    }
    const char* name = body->GetName().GetText();
    int position = LowerBound(name, body->GetSerial());
    for (; position < count && Compare(name, body->GetSerial(), items[position]) == 0; ++position) {
        if (items[position].body == body) {
            return false;
        }
    }
    Insert(position, body);
    return true;
}

int cBodyList::IndexOf(const cBody* body) const {
    const char* name = body->GetName().GetText();
    // Identity is tested before the order, and the walk ends at the first entry that compares
    // unequal.
    for (int i = LowerBound(name, body->GetSerial()); i < count; ++i) {
        if (items[i].body == body) {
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
            if (items[i].body == body) {
                index = i;
            }
        }
        if (index < 0) {
            return false;
        }
    }
    std::memmove(items + index, items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(cEntry));
    --count;
    return true;
}

// Compacts in place by pointer alone, so the name order is neither needed nor disturbed.
bool cBodyList::RemoveEvery(const cBody* body) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i].body != body) {
            items[kept++] = items[i];
        }
    }
    const bool removed = kept != count;
    count = kept;
    return removed;
}

cBody* cBodyList::Find(const cString& name) const {
    // Serial 0 sorts before or with every serial, so the search stops at the first entry of that
    // name.
    const int position = LowerBound(name.GetText(), 0);
    if (position < count && name == items[position].body->GetName()) {
        return items[position].body;
    }
    return nullptr;
}
