// OggEncoder: the libvorbisenc loop.
#include "OggEncoder.h"

#include <algorithm>

#include <vorbis/vorbisenc.h>

namespace OggEncoder {

// Encodes interleaved samples into a complete Ogg Vorbis stream held in a string. The three header
// packets go out first, then the samples pass in chunks through libvorbis analysis, whose blocks
// become packets, and libogg gathers the packets into pages that emit appends to the result. The
// library states build on one another, so they are set up in order from info to stream and cleared
// in reverse.
std::string Encode(const std::vector<float>& samples, int channels, const cOptions& options) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, 44100, options.quality) != 0) {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, options.serial);
    std::string out;
    ogg_page page;
    // Pageout yields a page only once libogg has gathered enough data, while flush forces out a
    // partly filled one.
    auto emit = [&](bool flush) {
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Vorbis in Ogg requires the audio to begin on a fresh page, so the headers are flushed before
    // any sample is encoded.
    emit(true);
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t at = 0;
    bool ended = false;
    while (!ended) {
        // Zero once all samples are taken, or at once when there are none; that leads to the end
        // mark below.
        const size_t chunk = std::min<size_t>(4096, frames - at);
        if (chunk > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; i++) {
                for (int c = 0; c < channels; c++) {
                    buffer[c][i] = samples[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            at += chunk;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // the end: the blocks below are the last
            ended = true;
        }
        // Also runs after the end mark, because the encoder still holds back samples that come out
        // only then.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                emit(options.pagePerPacket);
            }
        }
    }
    emit(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace OggEncoder
