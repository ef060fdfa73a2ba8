// cSprite: the quad's corners and texture coordinates.
#include "scene/cSprite.h"

#include "render/cTexture.h"
#include "scene/QuadWriter.h"

namespace {

// Writes a sprite's four corners and two triangles from its size, edge offsets, frame and texture
// rectangle. Build settles the colour first, then the texture coordinates, then the corner
// positions, and writes them all together at the end. Texture coordinates are kept as a start and
// an extent, so a negative extent is enough to flip the picture.
constexpr int VERTEX_FORMAT = 1;

// The texture's max u or v; a texture or picture of no size maps the whole rectangle.
float ContentFactor(int content, int size, float maxValue) {
    return content <= 0 || size <= 0 ? 1.0f : maxValue;
}

}  // namespace

cSprite::cSprite()
    : width(256.0f), height(256.0f), color(0xFFFFFFFFu), frame(-1), framesPerRow(1), anchored(false),
      texLeft(0.0f), texTop(0.0f), texRight(1.0f), texBottom(1.0f), left(0.0f), top(0.0f), right(0.0f),
      bottom(0.0f) {
    vertexFormat = VERTEX_FORMAT;
    billboard = true;
    dirty = true;
}

void cSprite::SetColor(uint32_t c) {
    if (c == color) {
        return;
    }
    color = c;
    // The model's colour must change too, because Build copies any nonzero model colour over the
    // sprite's own.
    cModel::SetColor(c);
    dirty = true;
}

void cSprite::Build() {
    vertexFormat = VERTEX_FORMAT;
    ReserveGroups(1);
    SetUsedVertexCount(4, true);
    SetUsedIndexCount(0, 6, true);
    if (colour != 0) {
        color = colour;  // a running fade of the model tints the sprite
    }
    float uA, vA, du, dv;
    if (frame != -1) {
        // Cells are numbered along the rows: frame 6 with four per row is column 2, row 1,
        // starting at u 0.5 and v 0.25. The same scale serves both directions, so the atlas has as
        // many rows as columns. The texture rectangle then selects a part within the cell.
        const int n = framesPerRow < 1 ? 1 : framesPerRow;
        const float s = 1.0f / static_cast<float>(n);
        const int col = frame % n;
        const int row = frame / n;
        uA = (static_cast<float>(col) + texLeft) * s;
        vA = (static_cast<float>(row) + texTop) * s;
        du = (texRight - texLeft) * s;
        dv = (texBottom - texTop) * s;
    } else {
        uA = texLeft;
        vA = texTop;
        du = texRight - texLeft;
        dv = texBottom - texTop;
        if (const cTexture* texture = groups[0].textures[0]) {
            // The picture inside the texture, v turned upside down.
            const float fu =
                ContentFactor(texture->GetContentWidth(), texture->GetWidth(), texture->GetMaxU());
            const float fv =
                ContentFactor(texture->GetContentHeight(), texture->GetHeight(), texture->GetMaxV());
            // vA must be moved to the far edge before dv changes sign. For the full rectangle and
            // a factor of 0.75, the top corners get v 0.75 and the bottom ones 0.
            vA = (vA + dv) * fv;
            dv = -dv * fv;
            uA = uA * fu;
            du = du * fu;
        }
    }
    const float w = width;
    const float h = height;
    float x0, x1, y0, y2;
    // Offsets are fractions of the size: with width 100 and a right offset of 0.1, the right edge
    // lies at 110 when anchored and at 60 when centred.
    if (anchored) {
        x0 = left * w;
        x1 = w + right * w;
    } else {
        x0 = left * w - w / 2.0f;
        x1 = right * w + w / 2.0f;
    }
    if (screenSpace) {
        y0 = anchored ? top * h : top * h - h / 2.0f;
        y2 = anchored ? h + bottom * h : bottom * h + h / 2.0f;
    } else {
        // With y upward the offsets are subtracted, so a positive top offset still moves the edge
        // down the picture.
        y0 = anchored ? h - top * h : h / 2.0f - top * h;
        y2 = anchored ? -bottom * h : -h / 2.0f - bottom * h;
    }
    // The corners are written only if the counts show room for all four vertices and six indices.
    if (GetVertexCount() < 4 || GetIndexCount(0) < 6) {
        cModel::Build();
        return;
    }
    QuadWriter writer(vertexData, groups[0].indexData, indexFormat == 1);
    writer.Vertex(0, x0, y0, 0.0f, color, uA, vA);
    writer.Vertex(1, x1, y0, 0.0f, color, uA + du, vA);
    writer.Vertex(2, x0, y2, 0.0f, color, uA, vA + dv);
    writer.Vertex(3, x1, y2, 0.0f, color, uA + du, vA + dv);
    writer.Quad(0, 0);
    cModel::Build();
}
