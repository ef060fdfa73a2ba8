// cSearchableArray: binary search by name, the renaming insert and the optional key order.
#include "base/cSearchableArray.h"

#include <cstdlib>
#include <cstring>

// A name ends at its first zero byte, so strcmp (which compares unsigned bytes) gives the order: the
// zero that ends a prefix sorts before any byte of the longer name.
int cSearchableArray::CompareNames(const cString& a, const cString& b) {
    return std::strcmp(a.GetText(), b.GetText());
}

int cSearchableArray::Search(const cString& name, int* comparison) const {
    int last = 0;
    int result = -1;
    if (byName.GetCount() > 0) {
        int lo = 0;
        int hi = byName.GetCount() - 1;
        result = -2;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            last = CompareNames(name, byName[mid]->name);
            if (last == 0) {
                result = mid;
                break;
            }
            if (last < 0) {
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        if (result == -2) {
            result = lo;
        }
    }
    if (comparison) {
        *comparison = last;
    }
    return result;
}

cSearchable* cSearchableArray::Find(const cString& name) const {
    const int index = Search(name);
    if (index < 0 || index >= byName.GetCount()) {
        return nullptr;
    }
    cSearchable* item = byName[index];
    return item->name == name ? item : nullptr;
}

// Replaces the name's trailing digits (none, when the last character is not a digit; the whole name
// when it is all digits) by their value + 1, zero-padded to their old width and wider when needed.
void cSearchableArray::RaiseTrailingNumber(cString& name) {
    const char* text = name.GetText();
    const int length = name.GetLength();
    int start = length;  // position of the first trailing digit
    if (length > 0) {
        int position = length - 1;
        while (position > 0 && text[position] >= '0' && text[position] <= '9') {
            --position;
        }
        start = text[position] >= '0' && text[position] <= '9' ? position : position + 1;
    }
    const int width = length - start;

    cString number;
    if (width <= 9) {
        // Up to nine digits the value and its successor fit an int.
        const int value = width > 0 ? std::atoi(text + start) : 0;
        char format[256];
        char digits[256];
        FormatText(format, "%%0%dd", width);
        FormatText(digits, format, value + 1);
        number = digits;
    } else {
        // Longer runs are counted up as text, with the same result the formatted form would give:
        // the trailing nines become zeros and the digit before them goes up (a leading 1 when
        // every digit is a nine).
        int nines = 0;
        while (nines < width && text[length - 1 - nines] == '9') {
            ++nines;
        }
        if (nines == width) {
            number = "1";
        } else {
            number = name.Mid(start, width - nines - 1);
            number += static_cast<char>(text[length - 1 - nines] + 1);
        }
        for (int i = 0; i < nines; ++i) {
            number += '0';
        }
    }
    name = name.Left(start) + number;
}

void cSearchableArray::InsertByName(cSearchable* item) {
    for (;;) {
        const int index = Search(item->name);
        if (index < 0 || index >= byName.GetCount() || !(byName[index]->name == item->name)) {
            byName.Insert(index, item);
            return;
        }
        RaiseTrailingNumber(item->name);
    }
}

void cSearchableArray::Add(cSearchable* item) {
    if (!item) {
        return;
    }
    InsertByName(item);
    if (keyOrderInUse) {
        byKey.Add(item);
        keyOrderSorted = false;
    }
}

void cSearchableArray::AddWithName(cSearchable* item, const cString& newName) {
    if (!item) {
        return;
    }
    item->name = newName;
    Add(item);
}

bool cSearchableArray::RemoveFromNames(cSearchable* item) {
    const int index = Search(item->name);
    if (index >= 0 && index < byName.GetCount() && byName[index] == item) {
        byName.Remove(index);
        return true;
    }
    // The name changed since the item was added: it sits elsewhere.
    const int position = byName.IndexOf(item);
    if (position < 0) {
        return false;
    }
    byName.Remove(position);
    return true;
}

void cSearchableArray::Remove(cSearchable* item) {
    if (!item) {
        return;
    }
    RemoveFromNames(item);
    if (keyOrderInUse) {
        byKey.RemoveValue(item);
    }
}

void cSearchableArray::RemoveByName(const cString& name) {
    const int index = Search(name);
    if (index < 0 || index >= byName.GetCount() || !(byName[index]->name == name)) {
        return;
    }
    if (keyOrderInUse) {
        byKey.RemoveValue(byName[index]);
    }
    byName.Remove(index);
}

bool cSearchableArray::Refile(cSearchable* item) {
    if (!item || !RemoveFromNames(item)) {
        return false;
    }
    InsertByName(item);  // its place in the key order does not depend on the name
    return true;
}

void cSearchableArray::RemoveAll() {
    byName.SetCount(0);
    byKey.SetCount(0);
}

void cSearchableArray::Clear() {
    byName.Free();
    byKey.Free();
}

void cSearchableArray::DeleteAll() {
    // Each item leaves the list before its destructor runs, so a destructor that takes its object
    // out of this list finds nothing left to do.
    byKey.SetCount(0);
    while (byName.GetCount() > 0) {
        cSearchable* item = byName[0];
        byName.Remove(0);
        delete item;
    }
}

void cSearchableArray::EnableKeyOrder() {
    if (keyOrderInUse) {
        return;
    }
    keyOrderInUse = true;
    for (int i = 0; i < byName.GetCount(); ++i) {
        byKey.Add(byName[i]);
    }
    byKey.SortDescending();
    keyOrderSorted = true;
}

void cSearchableArray::SortByKey() {
    EnableKeyOrder();
    byKey.SortDescending();
    keyOrderSorted = true;
}

cSearchable* cSearchableArray::GetByKey(int index) {
    EnableKeyOrder();
    if (!keyOrderSorted) {
        byKey.SortDescending();
        keyOrderSorted = true;
    }
    return index >= 0 && index < byKey.GetCount() ? byKey[index] : nullptr;
}
