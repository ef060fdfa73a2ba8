// cSoundData: a whole effect decoded on first use.
#include "sound/cSoundData.h"

#include "engine/cConsole.h"
#include "sound/VorbisRead.h"

cSoundData::~cSoundData() {
    MEM_FREE(samples);
}

cSoundData* cSoundData::Decode(const cString& name, FILE* file, const cString& path) {
    OggVorbis_File decoder;
    if (ov_open(file, &decoder, nullptr, 0) != 0) {
        std::fclose(file);  // a refused stream stays the caller's to close
        LogMessage(cString("Not an Ogg Vorbis file: ") + path, 2, cString(), cString());
        return nullptr;
    }
    const vorbis_info* info = ov_info(&decoder, -1);
    const ogg_int64_t frames = ov_pcm_total(&decoder, -1);
    // The size is checked against the cap before it is multiplied out: a last page may claim any
    // sample count up to 2^63.
    const int64_t frameBytes = info != nullptr && info->channels > 0 ? int64_t(info->channels) * 2 : 0;
    const bool fits = frameBytes > 0 && frames >= 0 && int64_t(frames) <= MAX_BYTES / frameBytes;
    const int64_t bytes = fits ? int64_t(frames) * frameBytes : -1;
    if (bytes < 0) {
        ov_clear(&decoder);
        LogMessage(cString("Sound too large or of unknown length: ") + path, 2, cString(), cString());
        return nullptr;
    }
    cSoundData* data = NEW cSoundData();
    data->name = name;
    data->samples = static_cast<uint8_t*>(MEM_ALLOC(bytes > 0 ? static_cast<size_t>(bytes) : 1));
    if (ov_pcm_tell(&decoder) != 0) {
        ov_pcm_seek(&decoder, 0);  // a fresh decoder is at sample 0 already; a seek would decode again
    }
    data->size = ReadVorbis(&decoder, data->samples, static_cast<int>(bytes));
    ov_clear(&decoder);  // closes the file
    return data;
}
