// guipng: one widget scene drawn headless by the engine and its last frame written as a PNG.
//   guipng NAME OUT.png     the scene NAME (see tools/guipng/scenes)
//   guipng --list           the scene names, one a line
// Run it in the build folder: the engine reads the build's Data. The run is made repeatable here:
// a 640 x 480 window on a fixed 1280 x 800 desktop, a fixed clock of 1/60 s, a fresh user folder
// and lock folder, and FRAMES frames (the start-up fade is over by then). Exit 0, or 1 when the
// scene is unknown, the display could not be made or no picture was written (an old picture then
// stays whole).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GuiScene.h"
#include "WholeFile.h"
#include "cGuiSceneRoot.h"
#include "platform/MessagePump.h"
#include "root/WindowProc.h"

namespace {

constexpr int FRAMES = 150;

int Fail(const std::string& reason) {
    std::fprintf(stderr, "guipng: %s\n", reason.c_str());
    return 1;
}

// A user folder holding only the configuration, and a lock folder of this run's own.
bool PrepareFolders(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::create_directories(root / "user/TrevinorGames/Quillimet", error);
    std::filesystem::create_directories(root / "run", error);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all, error);
    std::ofstream config(root / "user/TrevinorGames/Quillimet/config.osc", std::ios::binary);
    config << "screensize 640 480\r\nfullscreen 0\r\n";
    return bool(config);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const GuiScene& scene : GuiScene::All()) {
            std::printf("%s\n", scene.name);
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: guipng NAME OUT.png | guipng --list\n");
        return 2;
    }
    const GuiScene* scene = GuiScene::Find(argv[1]);
    if (scene == nullptr) {
        return Fail(std::string("no scene named '") + argv[1] + "'");
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[2]);
    std::error_code error;

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("guipng-" + std::to_string(getpid()));
    if (!PrepareFolders(root)) {
        return Fail("cannot write the configuration under " + root.string());
    }
    setenv("QUILLIMET_HEADLESS", "1", 0);
    setenv("QUILLIMET_DESKTOP", "1280x800", 1);
    setenv("QUILLIMET_FIXED_DT", "0.016666667", 1);
    setenv("QUILLIMET_QUIT_AFTER", std::to_string(FRAMES).c_str(), 1);
    // The frame goes to the run's own folder first: the old picture stays until the new one is whole.
    const std::filesystem::path capture = root / "capture.png";
    setenv("QUILLIMET_CAPTURE", (std::to_string(FRAMES - 1) + ":" + capture.string()).c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
    setenv("QUILLIMET_RUNTIME_DIR", (root / "run").c_str(), 1);

    bool built = false;
    {
        cGuiSceneRoot* engine = NEW cGuiSceneRoot(*scene);
        engine->Init();
        plat::Message message;
        for (;;) {
            if (plat::PeekMessage(message)) {
                if (message.type == plat::MessageType::QUIT) {
                    break;
                }
                WindowProc(message);
                continue;
            }
            if (engine->Tick()) {
                break;
            }
        }
        built = engine->Built();
        engine->Shutdown();
        delete engine;
    }
    std::vector<uint8_t> picture;
    std::string why;
    const bool captured = built && ReadWholeFile(capture.string(), picture, why);
    std::filesystem::remove_all(root, error);

    if (!built) {
        return Fail(std::string("scene '") + scene->name + "' was not built");
    }
    if (!captured) {
        return Fail("no picture written to " + out.string());
    }
    if (!WriteWholeFile(out.string(), picture.data(), picture.size(), why)) {
        return Fail("cannot write " + out.string() + ": " + why);
    }
    return 0;
}
