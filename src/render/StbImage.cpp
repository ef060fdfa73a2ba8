// The decoder's implementation, compiled once.
#include "render/StbImage.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_WRITE
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

// Wraps stb_image's stdio calls; loads are forced to four channels, so a pixel buffer holds width
// * height * 4 bytes.
bool StbImageInfo(FILE* stream, int* width, int* height, int* components) {
    return stbi_info_from_file(stream, width, height, components) != 0;
}

uint8_t* StbImageLoad(FILE* stream, int* width, int* height) {
    int components = 0;
    // The 4 makes grey and RGB pictures come out as RGBA too; components receives the file's own
    // channel count, which is dropped here.
    return stbi_load_from_file(stream, width, height, &components, 4);
}

void StbImageFree(uint8_t* pixels) {
    stbi_image_free(pixels);
}
