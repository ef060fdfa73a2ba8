// StbImage: the picture decoder behind the texture loader, kept in one file of its own.
#pragma once

#include <cstdint>
#include <cstdio>

// The picture's size without decoding it; the stream is left where it was. False when it is no
// picture the decoder knows.
bool StbImageInfo(FILE* stream, int* width, int* height, int* components);
// Decodes from the stream's position into R, G, B, A bytes (free with StbImageFree); null on failure.
uint8_t* StbImageLoad(FILE* stream, int* width, int* height);
void StbImageFree(uint8_t* pixels);
