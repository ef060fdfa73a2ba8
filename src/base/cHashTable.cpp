// cHashTable: buckets of name-sorted lists, re-filed on resize.
#include "base/cHashTable.h"

cHashTable::cHashTable() {
    Resize(1);
}

cHashTable::~cHashTable() {
    for (int i = 0; i < buckets.GetCount(); ++i) {
        if (buckets[i]) {
            buckets[i]->Clear();
            delete buckets[i];
        }
    }
}

uint32_t cHashTable::Hash(const cString& name) {
    // Every stored byte counts, zero bytes too: names that differ only behind a zero byte are
    // different names to the lists and must not be forced into one bucket.
    const char* text = name.GetText();
    const int length = name.GetStoredLength();
    uint32_t h = 0;
    for (int i = 0; i < length; ++i) {
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
    }
    return h;
}

void cHashTable::Add(cHashObject* object) {
    if (!object) {
        return;
    }
    if (buckets.GetCount() == 0) {
        Resize(1);
    }
    const uint32_t count = static_cast<uint32_t>(buckets.GetCount());
    for (;;) {
        const int index = static_cast<int>(object->GetHash() % count);
        cNamedList<cHashObject>*& bucket = buckets[index];
        if (!bucket) {
            bucket = new ("cHashTable.cpp", 93) cNamedList<cHashObject>;
        }
        bucket->Add(object);
        // A taken name gets a trailing number; when the new name belongs in another bucket the
        // object moves there, or Find would never reach it.
        if (static_cast<int>(object->GetHash() % count) == index) {
            return;
        }
        bucket->Remove(object);
    }
}

cHashObject* cHashTable::Find(const cString& name) const {
    if (buckets.GetCount() == 0) {
        return nullptr;
    }
    const uint32_t index = Hash(name) % static_cast<uint32_t>(buckets.GetCount());
    const cNamedList<cHashObject>* bucket = buckets[static_cast<int>(index)];
    return bucket ? bucket->Find(name) : nullptr;
}

void cHashTable::Resize(int count) {
    if (count < 1) {
        count = 1;  // objects need a bucket to be filed in
    }
    const int current = buckets.GetCount();
    if (count == current) {
        return;
    }
    GatherAll();
    const int kept = count < current ? count : current;
    for (int i = 0; i < kept; ++i) {
        if (buckets[i]) {
            buckets[i]->RemoveAll();
        }
    }
    if (count < current) {
        for (int i = count; i < current; ++i) {
            if (buckets[i]) {
                buckets[i]->Clear();
                delete buckets[i];
            }
        }
        buckets.SetCount(count);
    } else {
        buckets.SetCount(count);
        for (int i = current; i < count; ++i) {
            buckets[i] = nullptr;
        }
    }
    AddGathered();
}

void cHashTable::DeleteAll() {
    for (int i = 0; i < buckets.GetCount(); ++i) {
        if (buckets[i]) {
            buckets[i]->DeleteAll();
            buckets[i]->Clear();
            delete buckets[i];
        }
    }
    buckets.SetCount(0);
    gathered.RemoveAll();
}

void cHashTable::GatherAll() {
    gathered.RemoveAll();
    for (int i = 0; i < buckets.GetCount(); ++i) {
        const cNamedList<cHashObject>* bucket = buckets[i];
        if (!bucket) {
            continue;
        }
        for (int j = 0; j < bucket->GetCount(); ++j) {
            gathered.Add((*bucket)[j]);
        }
    }
}

void cHashTable::AddGathered() {
    for (int i = 0; i < gathered.GetCount(); ++i) {
        Add(gathered[i]);
    }
    gathered.RemoveAll();
}
