// texgen: draws every texture of the game into a Data folder.
//   texgen DATA_FOLDER ART_FOLDER   writes DATA_FOLDER/Textures/<name>.otx for every recipe and the
//                                   brand pictures into DATA_FOLDER/../branding; ART_FOLDER is the
//                                   source tree's data/art (palettes.txt, map_stations.txt)
//   texgen --list                   prints the texture names, one a line
// It prints how many textures it wrote, their size and the time taken. Exit 1, with the reason on
// stderr, when a file cannot be written, a recipe file cannot be read or a font is missing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Canvas.h"
#include "Lettering.h"
#include "PictureWriter.h"
#include "Recipe.h"

std::string gArtFolder;

namespace {

RecipeBook AllRecipes() {
    RecipeBook book;
    AddEngineArt(book);
    AddGizmoArt(book);
    AddParticleArt(book);
    AddHudArt(book);
    AddPowerUpArt(book);
    AddTrophyArt(book);
    AddQueenArt(book);
    AddMenuArt(book);
    AddMapArt(book);
    AddModelArt(book);
    return book;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Recipe& recipe : AllRecipes()) {
            std::printf("%s\n", recipe.name.c_str());
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: texgen DATA_FOLDER ART_FOLDER | texgen --list\n");
        return 2;
    }
    const std::string data = argv[1];
    gArtFolder = argv[2];
    const auto start = std::chrono::steady_clock::now();
    uintmax_t bytes = 0;
    const RecipeBook book = AllRecipes();
    for (const Recipe& recipe : book) {
        const std::string path = data + "/Textures/" + recipe.name + ".otx";
        bool written;
        if (recipe.texels) {
            written = WriteOtx(path, recipe.width, recipe.height, recipe.contentWidth, recipe.contentHeight,
                               recipe.texels());
        } else {
            Canvas canvas(recipe.width, recipe.height, recipe.contentWidth, recipe.contentHeight);
            recipe.draw(canvas);
            canvas.ClearOutsideContent();
            written = canvas.Write(data, recipe.name);
        }
        if (!written) {
            std::fprintf(stderr, "texgen: cannot write %s/Textures/%s.otx\n", data.c_str(),
                         recipe.name.c_str());
            return 1;
        }
        std::error_code ignored;
        bytes += std::filesystem::file_size(path, ignored);
    }
    if (lettering::Failed()) {
        return 1;
    }
    if (!WriteBrandPictures(data + "/..")) {
        std::fprintf(stderr, "texgen: cannot write the brand pictures below %s/..\n", data.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("texgen: %zu textures, %.1f MiB, %.1f s\n", book.size(), double(bytes) / (1024.0 * 1024.0),
                seconds);
    return 0;
}
