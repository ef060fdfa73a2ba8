// cAnimationCache: writing the keys of one animation number and reading them back, checked first.
#include "scene/cAnimationCache.h"

#include <cmath>

#include "base/cByteReader.h"
#include "base/cByteWriter.h"
#include "scene/cAnimatedObject.h"
#include "scene/cAnimationKey.h"
#include "scene/cAnimationTrack.h"

namespace {

// The order is the file layout and must match ReadKey: 4 bytes of time, 12 of rotation and 12 of
// position make up KEY_BYTES.
void WriteKey(cByteWriter& out, const cAnimationKey& key) {
    out.WriteFloat(key.time);
    for (float r : key.rotation) {
        out.WriteFloat(r);
    }
    for (float p : key.position) {
        out.WriteFloat(p);
    }
}

// Single reads are not tested; the reader's failure state is asked once at the end, so a key cut
// off anywhere is reported as false.
bool ReadKey(cByteReader& in, cAnimationKey& key) {
    in.ReadFloat(key.time);
    for (float& r : key.rotation) {
        in.ReadFloat(r);
    }
    for (float& p : key.position) {
        in.ReadFloat(p);
    }
    return !in.Failed();
}

}  // namespace

void cAnimationCache::Write(cAnimatedObject& object, int n, cArray<uint8_t>& bytes) {
    cByteWriter out(bytes);
    const int count = object.GetNodeCount();
    out.WriteInt32(count);
    for (int i = 0; i < count; ++i) {
        cAnimationTrack* track = object.GetNode(i)->GetTrack(n);
        // A node without a track still writes a count of 0. Records carry no names and are matched
        // by position, so leaving one out would shift the keys of every later node.
        const int keys = track ? track->GetKeyCount() : 0;
        out.WriteInt32(keys);
        for (int k = 0; k < keys; ++k) {
            WriteKey(out, track->GetKey(k));
        }
    }
}

bool cAnimationCache::Read(cAnimatedObject& object, int n, bool loop, const uint8_t* data, int size) {
    cByteReader in(data, size);
    int32_t recordCount = 0;
    if (!in.ReadInt32(recordCount) || recordCount < 0) {
        return false;
    }
    // The shorter side decides. A cache of 10 records on 8 nodes has its last two left unread; on
    // 12 nodes the last four keep their tracks as they were.
    const int nodes = recordCount < object.GetNodeCount() ? recordCount : object.GetNodeCount();
    // Every record is checked before any track changes, so a refused cache leaves no half.
    cArray<int> offsets;  // where each record's keys start
    cArray<int> counts;
    for (int i = 0; i < nodes; ++i) {
        int32_t keyCount = 0;
        // The count is checked against the bytes left before it drives the loop: 3 keys need 84
        // more bytes.
        if (!in.ReadInt32(keyCount) || !in.CanHold(keyCount, KEY_BYTES)) {
            return false;
        }
        // Taken just after the count. If the first record has 2 keys, they start at byte 8 and end
        // at 64, so the second record's keys start at 68.
        offsets.Add(in.GetPosition());
        counts.Add(keyCount);
        float previous = 0.0f;
        for (int k = 0; k < keyCount; ++k) {
            cAnimationKey key;
            // Equal times would divide by zero between them; a time out of order breaks the search.
            if (!ReadKey(in, key) || !std::isfinite(key.time) || (k > 0 && !(key.time > previous))) {
                return false;
            }
            previous = key.time;
        }
    }
    cArray<cAnimationKey> keys;
    for (int i = 0; i < nodes; ++i) {
        cAnimationTrack* track = object.GetNode(i)->GetTrack(n);
        if (!track) {
            continue;
        }
        // The second pass rereads bytes that the first pass accepted, so ReadKey's result needs no
        // test here.
        cByteReader record(data + offsets[i], counts[i] * KEY_BYTES);
        keys.SetCount(counts[i]);
        for (int k = 0; k < counts[i]; ++k) {
            ReadKey(record, keys[k]);
        }
        track->SetKeys(keys.GetData(), counts[i]);
        track->SetLoop(loop);
    }
    return true;
}
