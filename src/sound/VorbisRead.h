// VorbisRead: the decoding loops that effects and music share, over an open Ogg Vorbis stream:
// 16-bit signed little-endian samples, a hole in the stream skipped, any other error the end.
#pragma once

#include <cstdint>

#include <vorbis/vorbisfile.h>

// Decodes into out until it is full, the stream ends or an error stops it; the bytes written.
// failed (when given) tells an error from the end of the stream.
int ReadVorbis(OggVorbis_File* decoder, uint8_t* out, int bytes, bool* failed = nullptr);

// Fills out completely from a looping stream: at its end the stream starts again from sample 0.
// An error, a failed seek, or a stream that gives nothing right after the seek leaves the rest
// silent, so a broken stream never spins.
void ReadVorbisLooping(OggVorbis_File* decoder, uint8_t* out, int bytes);
