// Palette: the colour cells of the model textures pal_bug01, pal_flw01, pal_itm01 and pal_wld01, as
// data/art/palettes.txt lays them out: 128 x 128 texels of 8 x 8 cells, 16 texels square, cell n in
// column n mod 8 and row n div 8 from the top. Cells 0 to 31 are alike in all four textures; from 32
// on each texture has cells of its own (prefixed BUG_, FLW_, ITM_ and WLD_ here, used only on models
// of that texture). Triangles sample a cell at its centre.
#pragma once

enum eCell {
    // In every palette.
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
    DARK_WOOD,
    DARK_STONE,
    DARK_METAL,
    LIGHT_WATER,
    LIGHT_HONEY,
    SHADOW,
    // pal_bug01.
    BUG_WING = 32,
    BUG_EYE_WHITE,
    BUG_PUPIL,
    BUG_FUZZ,
    BUG_STRIPE,
    BUG_SHELL,
    BUG_SHELL_DARK,
    BUG_CATERPILLAR,
    BUG_CATERPILLAR_DARK,
    BUG_HELMET,
    BUG_GLASS,
    BUG_JEWEL,
    BUG_CROWN,
    BUG_BLUSH,
    BUG_LEGS,
    // pal_flw01.
    FLW_STEM = 32,
    FLW_LEAF_LIGHT,
    FLW_LEAF_DARK,
    FLW_HEART_DAISY,  // the hearts of species 0 to 8 follow in species order
    FLW_HEART_MARIGOLD,
    FLW_HEART_BLUEBELL,
    FLW_HEART_SUNFLOWER,
    FLW_HEART_POPPY,
    FLW_HEART_LAVENDER,
    FLW_HEART_CACTUS,
    FLW_HEART_ROSE,
    FLW_HEART_WEED,
    FLW_SEED,
    FLW_SPIKE,
    FLW_WILTED,
    FLW_SOIL_DARK,
    FLW_PETAL_DAISY,  // the light petal shades of species 0 to 8 follow in species order
    // pal_itm01.
    ITM_ROOF = 32,
    ITM_ROOF_DARK,
    ITM_HIVE,
    ITM_RUBBER,
    ITM_DIAL,
    ITM_NEEDLE,
    ITM_GLASS,
    ITM_HONEY,
    ITM_BLUE,
    ITM_BLUE_DARK,
    ITM_GREEN,
    ITM_LABEL,
    ITM_COMPOST,
    ITM_BAG,
    ITM_CHROME,
    ITM_COIN,
    // pal_wld01.
    WLD_BARK = 32,
    WLD_FOLIAGE,
    WLD_FOLIAGE_LIGHT,
    WLD_ROCK,
    WLD_ROCK_DARK,
    WLD_SHED_WALL,
    WLD_SHED_ROOF,
    WLD_FENCE,
    WLD_SAIL,
    WLD_BELT_RUBBER,
    WLD_BELT_METAL,
    WLD_BUSH,
    WLD_BUSH_DARK,
    WLD_PATH,
    WLD_WINDOW,
    WLD_TRIM,
    // pal_wld01, worlds 3 and 4.
    WLD_AUTUMN_LEAF = 56,
    WLD_AUTUMN_LIGHT,
    WLD_PINE,
    WLD_HAY,
    WLD_LANTERN_GLOW,
    WLD_MOONSTONE,
    WLD_HEATHER,
    WLD_HEATHER_DARK,
};

constexpr int PALETTE_CELLS_ACROSS = 8;

// The cell's centre in texture coordinates, v from the top.
inline void CellCentre(int cell, float& u, float& v) {
    u = (float(cell % PALETTE_CELLS_ACROSS) + 0.5f) / float(PALETTE_CELLS_ACROSS);
    v = (float(cell / PALETTE_CELLS_ACROSS) + 0.5f) / float(PALETTE_CELLS_ACROSS);
}
