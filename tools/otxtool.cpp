// otxtool: looks into texture files and converts them to and from PNG pictures.
//   otxtool info FILE.otx          prints "WxH content CWxCH"
//   otxtool to-png IN.otx OUT.png  the whole texture as a picture
//   otxtool from-png IN.png OUT.otx  texture, content and picture the same size
// A file that cannot be read or is not a valid texture file ends with exit code 1 and the reason.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "render/StbImage.h"
#include "render/cOtxFile.h"

namespace {

constexpr int LARGEST_SIZE = 16384;  // texels; what any device of ours takes

int Fail(const std::string& reason) {
    std::fprintf(stderr, "otxtool: %s\n", reason.c_str());
    return 1;
}

bool ReadWhole(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A texture file read strictly: a short file is as bad as a wrong header. The texels stay in bytes.
int ReadOtx(const char* path, std::vector<uint8_t>& bytes, cOtxFile& otx) {
    if (!ReadWhole(path, bytes)) {
        return Fail(std::string("cannot read ") + path);
    }
    const cOtxFile::Result result = otx.Read(bytes.data(), bytes.size(), LARGEST_SIZE);
    if (result != cOtxFile::RESULT_OK) {
        return Fail(std::string(path) + ": " + cOtxFile::Describe(result));
    }
    return 0;
}

int Info(const char* path) {
    std::vector<uint8_t> bytes;
    cOtxFile otx;
    if (ReadOtx(path, bytes, otx) != 0) {
        return 1;
    }
    std::printf("%dx%d content %dx%d\n", otx.width, otx.height, otx.contentWidth, otx.contentHeight);
    return 0;
}

int ToPng(const char* in, const char* out) {
    std::vector<uint8_t> bytes;
    cOtxFile otx;
    if (ReadOtx(in, bytes, otx) != 0) {
        return 1;
    }
    std::vector<uint8_t> rgba(size_t(otx.width) * size_t(otx.height) * 4);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const uint8_t* texel = otx.texelData + i;  // B, G, R, A
        rgba[i] = texel[2];
        rgba[i + 1] = texel[1];
        rgba[i + 2] = texel[0];
        rgba[i + 3] = texel[3];
    }
    if (!WritePng(out, otx.width, otx.height, rgba)) {
        return Fail(std::string("cannot write ") + out);
    }
    return 0;
}

int FromPng(const char* in, const char* out) {
    FILE* stream = std::fopen(in, "rb");
    if (!stream) {
        return Fail(std::string("cannot read ") + in);
    }
    int width = 0;
    int height = 0;
    uint8_t* pixels = StbImageLoad(stream, &width, &height);
    std::fclose(stream);
    if (!pixels) {
        return Fail(std::string(in) + ": not a picture");
    }
    if (width > LARGEST_SIZE || height > LARGEST_SIZE) {
        StbImageFree(pixels);
        return Fail(std::string(in) + ": larger than " + std::to_string(LARGEST_SIZE) + " texels");
    }
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = pixels[i + 2];
        texels[i + 1] = pixels[i + 1];
        texels[i + 2] = pixels[i];
        texels[i + 3] = pixels[i + 3];
    }
    StbImageFree(pixels);
    cArray<uint8_t> bytes;
    cOtxFile::Write(width, height, width, height, texels.data(), bytes);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount());
    if (!file) {
        return Fail(std::string("cannot write ") + out);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) {
        return Info(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "to-png") == 0) {
        return ToPng(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "from-png") == 0) {
        return FromPng(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: otxtool info FILE.otx | to-png IN.otx OUT.png | from-png IN.png OUT.otx\n");
    return 2;
}
