// Recipe: one texture of the game, its name below Data/Textures, its sizes and how it is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Canvas;

struct Recipe {
    using Draw = std::function<void(Canvas&)>;
    using Texels = std::function<std::vector<uint8_t>()>;
    Recipe(std::string name_, int width_, int height_, int contentWidth_, int contentHeight_, Draw draw_,
           Texels texels_ = nullptr)
        : name(std::move(name_)), width(width_), height(height_), contentWidth(contentWidth_),
          contentHeight(contentHeight_), draw(std::move(draw_)), texels(std::move(texels_)) {}

    std::string name;   // below Data/Textures, without ".otx"
    int width, height;  // powers of two
    int contentWidth, contentHeight;
    std::function<void(Canvas&)> draw;
    // Texels computed directly (B, G, R, A, width x height), for pictures not drawn with cairo.
    std::function<std::vector<uint8_t>()> texels;
};

using RecipeBook = std::vector<Recipe>;

// The folder that holds data/art (the source tree's data folder), for the files the art reads.
extern std::string gArtFolder;

// Each adds its family of textures.
void AddGizmoArt(RecipeBook& book);
void AddParticleArt(RecipeBook& book);
void AddHudArt(RecipeBook& book);
void AddPowerUpArt(RecipeBook& book);
void AddTrophyArt(RecipeBook& book);
void AddQueenArt(RecipeBook& book);
void AddMenuArt(RecipeBook& book);
void AddMapArt(RecipeBook& book);
void AddModelArt(RecipeBook& book);
void AddEngineArt(RecipeBook& book);
// The brand pictures branding/splash1.jpg to splash3.jpg below the build folder. False on failure.
bool WriteBrandPictures(const std::string& buildFolder);
