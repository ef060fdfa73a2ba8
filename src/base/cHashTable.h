// cHashTable: a table of cHashObjects keyed by name, for lookups among thousands of objects (the
// cells of the physics world's spatial hash). A bucket is an ordinary name-sorted list, so a lookup
// is a hash, a modulo and a binary search in one short list. The table owns its objects only
// through DeleteAll.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cHashObject.h"
#include "base/cNamedList.h"
#include "base/cString.h"

class cHashTable : public cTracked {
public:
    cHashTable();   // one bucket
    ~cHashTable();  // frees the buckets; objects are not deleted

    // h = h * 31 + byte, the bytes taken as signed 8-bit values, in 32-bit unsigned arithmetic.
    static uint32_t Hash(const cString& name);

    // Files the object in bucket hash modulo the bucket count, creating the bucket on first use; a
    // name already present gets a trailing number (and the object the bucket of its new name). A
    // table left with no buckets by DeleteAll is first resized to one.
    void Add(cHashObject* object);
    // Null when absent; never creates a bucket.
    cHashObject* Find(const cString& name) const;
    // Sets the bucket count (at least 1) and files every object again.
    void Resize(int count);
    // Deletes every object and every bucket; the bucket count becomes 0.
    void DeleteAll();

    int GetBucketCount() const { return buckets.GetCount(); }
    // Null for a bucket that has never received an object.
    const cNamedList<cHashObject>* GetBucket(int index) const { return buckets[index]; }

private:
    void GatherAll();    // empties gathered, then adds every object of every bucket to it
    void AddGathered();  // files every gathered object again, then empties gathered

    cArray<cNamedList<cHashObject>*> buckets;  // owned; null until the bucket's first object arrives
    cNamedList<cHashObject> gathered;          // scratch list while re-filing
};
