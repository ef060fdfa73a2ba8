// Fuzz target: Ogg Vorbis bytes as an effect (decoded whole through fmemopen) and as a music stream
// (the first fill of a small buffer, then a refill of each half). Whatever the bytes, an effect is at most
// the size limit and a stream never spins or writes outside its buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/SoundBuffer.h"
#include "platform/SoundDevice.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundData.h"

namespace {

constexpr int STREAM_BYTES = 16384;  // stereo: 4,096 frames, two halves

// A C stream over the bytes (fmemopen wants writable memory and at least one byte).
FILE* Open(std::string& bytes) {
    return bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
}

void Feed(std::string& bytes) {
    if (FILE* file = Open(bytes)) {
        cSoundData* effect = cSoundData::Decode(cString("fuzz"), file, cString("fuzz.ogg"));
        if (effect != nullptr && (effect->GetSize() < 0 || effect->GetSize() > cSoundData::MAX_BYTES)) {
            std::abort();
        }
        delete effect;
    }

    if (FILE* file = Open(bytes)) {
        // A device of its own each time: the device keeps its buffers until it goes.
        std::unique_ptr<plat::SoundDevice> device(plat::SoundDevice::Create(plat::SoundBackend::MANUAL));
        cSoundChannel channel(nullptr, device.get(), 2, STREAM_BYTES);
        const int start = static_cast<int>(bytes.size() % 4096) * 4;
        if (channel.OpenStreamFrom(file, start)) {
            channel.Start(true);
            // The cursor in the second half refills the first, and back again.
            channel.GetBuffer()->SetCurrentPosition(STREAM_BYTES / 2);
            channel.Update(0.0f);
            channel.GetBuffer()->SetCurrentPosition(0);
            channel.Update(0.0f);
            std::vector<int16_t> out(2 * 256);
            device->Mix(out.data(), 256);
        }
        channel.CloseStream();
    }
}

}  // namespace

// libvorbisfile itself loses its header state when ov_open gives up on some broken (chained)
// files; the suppressions name its two libraries, whose frames are all a report shows of them. Our
// own leaks show our frames; the unit tests check the normal paths without suppressions.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libvorbisfile.so\nleak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Feed(bytes);
    return 0;
}
