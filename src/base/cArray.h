// cArray: the growable array behind every list of the engine. Elements live as plain bytes in one
// block of the tracked heap that grows in steps of growBy elements and never shrinks before Free.
// No element constructor, copy or destructor ever runs: the array takes over the bytes it is given
// (a cString element keeps its buffer when the array moves it), and an array of pointers never
// deletes what they point to. Whoever puts owning records in an array releases them itself.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/Assert.h"
#include "base/cTracked.h"

template <typename T>
class cArray : public cTracked {
public:
    static constexpr int32_t DEFAULT_GROW_BY = 16;  // elements

    cArray() = default;
    ~cArray() {
        SetCount(0);
        Free();
    }
    // Copying would share the storage between two owners.
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    // Appends a byte copy of element; returns its index.
    int Add(const T& element) {
        alignas(T) unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, static_cast<const void*>(&element), sizeof(T));  // element may live in data
        Reserve(count + 1);
        std::memcpy(static_cast<void*>(data + count), bytes, sizeof(T));
        return count++;
    }

    // Inserts a byte copy of element before position; -1 (or any position outside 0 .. count)
    // appends.
    void Insert(int position, const T& element) {
        alignas(T) unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, static_cast<const void*>(&element), sizeof(T));
        if (position < 0 || position > count) {
            position = count;
        }
        Reserve(count + 1);
        std::memmove(static_cast<void*>(data + position + 1), static_cast<const void*>(data + position),
                     static_cast<size_t>(count - position) * sizeof(T));
        std::memcpy(static_cast<void*>(data + position), bytes, sizeof(T));
        ++count;
    }

    // Removes the element at position; -1 means the last one. Positions outside the array (and
    // any Remove on an empty array) change nothing. Storage is kept.
    void Remove(int position) {
        if (position == -1) {
            position = count - 1;
        }
        if (position < 0 || position >= count) {
            return;
        }
        std::memmove(static_cast<void*>(data + position), static_cast<const void*>(data + position + 1),
                     static_cast<size_t>(count - position - 1) * sizeof(T));
        Reserve(count - 1);
        --count;
    }

    // Reserves for n elements and sets the count; new elements are undefined bytes. n < 0 counts as 0.
    void SetCount(int n) {
        if (n < 0) {
            n = 0;
        }
        Reserve(n);
        count = n;
    }

    // Returns the storage to the tracked heap; growBy stays.
    void Free() {
        if (data) {
            MemFree(data);
        }
        data = nullptr;
        count = 0;
        capacity = 0;
    }

    // Index of the last element equal to value, or -1.
    int IndexOf(const T& value) const {
        for (int i = count - 1; i >= 0; --i) {
            if (data[i] == value) {
                return i;
            }
        }
        return -1;
    }
    bool Contains(const T& value) const { return IndexOf(value) != -1; }
    // Removes every element equal to value; returns how many were removed.
    int RemoveValue(const T& value) {
        int removed = 0;
        for (int i = IndexOf(value); i != -1; i = IndexOf(value)) {
            Remove(i);
            ++removed;
        }
        return removed;
    }

    // Exchange sorts for arrays of pointers to objects with a sortable key (GetKey, GetFloatKey,
    // ComparesFloat); the first element's flag decides whether the float key is compared.
    // Ascending exchanges equal keys too; descending leaves equal keys in their order.
    void SortAscending() {
        if (count < 2) {
            return;
        }
        const bool compareFloat = data[0]->ComparesFloat();
        for (int i = 1; i < count; ++i) {
            for (int j = i; j < count; ++j) {
                const bool exchange = compareFloat ? data[i - 1]->GetFloatKey() >= data[j]->GetFloatKey()
                                                   : data[i - 1]->GetKey() >= data[j]->GetKey();
                if (exchange) {
                    Exchange(i - 1, j);
                }
            }
        }
    }
    void SortDescending() {
        if (count < 2) {
            return;
        }
        const bool compareFloat = data[0]->ComparesFloat();
        for (int i = 1; i < count; ++i) {
            for (int j = i; j < count; ++j) {
                const bool exchange = compareFloat ? data[i - 1]->GetFloatKey() < data[j]->GetFloatKey()
                                                   : data[i - 1]->GetKey() < data[j]->GetKey();
                if (exchange) {
                    Exchange(i - 1, j);
                }
            }
        }
    }

    // Positions lie in 0 .. count - 1 (checked in debug builds).
    T& operator[](int i) {
        ENGINE_ASSERT(i >= 0 && i < count);
        return data[i];
    }
    const T& operator[](int i) const {
        ENGINE_ASSERT(i >= 0 && i < count);
        return data[i];
    }
    int GetCount() const { return count; }
    T* GetData() { return data; }
    const T* GetData() const { return data; }
    int GetCapacity() const { return capacity; }  // bytes

private:
    // Grows the storage to max(16, growBy * ceil(n / growBy)) elements when it holds fewer bytes.
    void Reserve(int n) {
        if (n <= 0) {
            return;
        }
        int64_t elements = (static_cast<int64_t>(n) + growBy - 1) / growBy * growBy;
        if (elements < DEFAULT_GROW_BY) {
            elements = DEFAULT_GROW_BY;
        }
        const int64_t needed = elements * static_cast<int64_t>(sizeof(T));
        if (needed <= capacity) {
            return;
        }
        // One fixed tag: the heap's records show all array storage as one source, whatever the type.
        data = static_cast<T*>(MemReallocate(data, static_cast<size_t>(needed), "base/cArray", 257));
        capacity = static_cast<int32_t>(needed);
    }
    void Exchange(int a, int b) {
        alignas(T) unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, static_cast<const void*>(data + a), sizeof(T));
        std::memcpy(static_cast<void*>(data + a), static_cast<const void*>(data + b), sizeof(T));
        std::memcpy(static_cast<void*>(data + b), bytes, sizeof(T));
    }

    int32_t count = 0;                 // elements in use
    int32_t capacity = 0;              // bytes of storage
    int32_t growBy = DEFAULT_GROW_BY;  // growth step, elements
    T* data = nullptr;                 // owned storage; null before the first growth and after Free
};
