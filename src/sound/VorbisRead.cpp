// VorbisRead: decoding loops over libvorbisfile.
#include "sound/VorbisRead.h"

#include <cstring>

int ReadVorbis(OggVorbis_File* decoder, uint8_t* out, int bytes, bool* failed) {
    int done = 0;
    if (failed != nullptr) {
        *failed = false;
    }
    while (done < bytes) {
        int section = 0;
        const long got =
            ov_read(decoder, reinterpret_cast<char*>(out + done), bytes - done, 0, 2, 1, &section);
        if (got == OV_HOLE) {
            continue;  // a gap in the data: the next packet follows
        }
        if (got < 0 && failed != nullptr) {
            *failed = true;
        }
        if (got <= 0) {
            break;  // the end, or an error that ends the stream here
        }
        done += static_cast<int>(got);
    }
    return done;
}

void ReadVorbisLooping(OggVorbis_File* decoder, uint8_t* out, int bytes) {
    bool failed = false;
    int done = ReadVorbis(decoder, out, bytes, &failed);
    while (done < bytes && !failed) {
        if (ov_pcm_seek(decoder, 0) != 0) {
            break;
        }
        const int got = ReadVorbis(decoder, out + done, bytes - done, &failed);
        if (got == 0) {
            break;
        }
        done += got;
    }
    std::memset(out + done, 0, static_cast<size_t>(bytes - done));
}
