// Palette: the colour cells of the model textures pal_bug01, pal_flw01, pal_itm01 and pal_wld01.
// Each is 128 x 128 texels of 8 x 8 cells, 16 texels square, cell n in column n mod 8 and row
// n div 8 from the top; all four carry the same cells (data/art/palettes.txt lists them).
// Triangles sample a cell at its centre.
#pragma once

enum eCell {
    HONEY,
    AMBER,
    BEE_DARK,
    CREAM,
    LEAF,
    DEEP_LEAF,
    GRASS,
    SOIL,
    WOOD,
    WATER,
    STONE,
    METAL,
    ALERT,
    GOOD,
    WHITE,
    BLACK,
    DAISY,
    MARIGOLD,
    BLUEBELL,
    SUNFLOWER,
    POPPY,
    LAVENDER,
    CACTUS,
    CACTUS_BLOOM,
    ROSE,
    WEED,
    WING,
    GLASS,
    GOLD,
    JEWEL,
    SHADOW,
    DARK_WOOD,
    ROOF,
    DARK_METAL,
    HONEY_GLOW,
    WILT,
    STEM,
    PALE_LEAF,
    PINK,
    RUBBER,
    CELL_COUNT
};

constexpr int PALETTE_CELLS_ACROSS = 8;

// The cell's centre in texture coordinates, v from the top.
inline void CellCentre(int cell, float& u, float& v) {
    u = (float(cell % PALETTE_CELLS_ACROSS) + 0.5f) / float(PALETTE_CELLS_ACROSS);
    v = (float(cell / PALETTE_CELLS_ACROSS) + 0.5f) / float(PALETTE_CELLS_ACROSS);
}
