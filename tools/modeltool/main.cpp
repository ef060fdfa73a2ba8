// modeltool: the test model and the model files on the engine's own readers.
//   modeltool rig DIR              writes the generated test model, its animation and its texture
//                                  below the data folder DIR (Models/test/, Textures/)
//   modeltool convert DIR NAME [ANIM]
//                                  loads Models/NAME (and the animation ANIM) from the data folder
//                                  DIR as the game does: a text file becomes its cache
//   modeltool dump FILE [ANIMFILE [TIME]]
//                                  prints the canonical text of a .o3dt or .o3d file as read,
//                                  before a load's finish (and of an animation on the finished
//                                  model); writes and deletes nothing
// DIR is a folder named Data, as the program finds it in its working folder. The engine's refusals
// and errors go to stderr (for convert its warnings too, such as a read-only folder). Exit 0; 1 when
// the file cannot be read (or, for convert, the model not loaded or its cache not written; for rig,
// a file not written, the old one then left whole); 2 for a wrong command line.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AnimationDump.h"
#include "ConsoleErrors.h"
#include "ModelDump.h"
#include "PictureWriter.h"
#include "Rig.h"
#include "WholeFile.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "platform/RecordingAdapter.h"
#include "render/cRenderer.h"
#include "scene/cAnimatedObject.h"
#include "scene/cModelCache.h"
#include "scene/cModelText.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;

int Usage() {
    std::fprintf(stderr, "usage: modeltool rig DIR\n"
                         "       modeltool convert DIR NAME [ANIM]\n"
                         "       modeltool dump FILE [ANIMFILE [TIME]]\n");
    return 2;
}

bool CannotWrite(const std::filesystem::path& path, const std::string& why) {
    std::fprintf(stderr, "modeltool: cannot write %s: %s\n", path.c_str(), why.c_str());
    return false;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::string why;
    return WriteWholeFile(path.string(), text.data(), text.size(), why) || CannotWrite(path, why);
}

int Rig(const std::filesystem::path& dir) {
    const std::filesystem::path models = dir / "Models";
    const std::filesystem::path texture = dir / "Textures" / (std::string(RIG_TEXTURE) + ".otx");
    std::string why;
    const bool ok = WriteText(models / (std::string(RIG_MODEL) + ".o3dt"), RigModelText()) &&
                    WriteText(models / (std::string(RIG_ANIMATION) + ".oant"), RigAnimationText()) &&
                    (WriteOtx(texture.string(), RIG_TEXTURE_SIZE, RIG_TEXTURE_SIZE, RIG_TEXTURE_SIZE,
                              RIG_TEXTURE_SIZE, RigTexture(), &why) ||
                     CannotWrite(texture, why));
    return ok ? 0 : 1;
}

// The engine services a load needs: console, interpreter, file system, and a renderer on the
// recording backend so that textures are found by name without a display.
class cEngine {
public:
    cEngine() {
        console = NEW cConsole();
        console->Init();
        cConsole::SetConsole(console);
        root = NEW cModule();
        interpreter = NEW cInterpreter();
        interpreter->SetRootModule(root);
        fileSystem = NEW cFileSystem();
        plat::UseRecordingBackend(std::make_shared<plat::RecordingState>());
        renderer = NEW cRenderer();
        renderer->Init();
        renderer->InitDevice(cString("modeltool"), 64, 64, true);
        ReportConsoleErrors(*console, seen);  // start-up lines are not the file's
    }
    ~cEngine() {
        delete renderer;
        plat::SetGfxAdapterFactory(nullptr);
        delete fileSystem;
        delete interpreter;
        delete root;
        cConsole::SetConsole(nullptr);
        delete console;
    }
    // Prints the refusals and errors (from level on) logged since the last call on stderr; true when
    // there was one.
    bool Failed(int level = LOG_REFUSED) { return ReportConsoleErrors(*console, seen, level); }

private:
    cConsole* console;
    cModule* root;
    cInterpreter* interpreter;
    cFileSystem* fileSystem;
    cRenderer* renderer;
    int64_t seen = 0;
};

int Convert(const std::filesystem::path& dir, const std::string& name, const char* animation) {
    std::error_code error;
    const std::filesystem::path data = std::filesystem::absolute(dir, error);
    if (error || data.filename() != "Data" || ::chdir(data.parent_path().c_str()) != 0) {
        std::fprintf(stderr, "modeltool: %s is not a data folder named Data\n", dir.c_str());
        return 1;
    }
    cEngine engine;
    cAnimatedObject object;
    object.LoadModel(1.0f, WHITE, cString(name.c_str()));
    // The warnings too: a read-only folder or a text cut short is why nothing was converted.
    engine.Failed(LOG_MISSING);
    // Converted when the model loaded and its text made way for the cache.
    bool failed = object.GetNodeCount() == 0 || std::filesystem::exists("Data/Models/" + name + ".o3dt");
    if (!failed && animation) {
        failed = !ConvertAnimation(object, animation);
        engine.Failed(LOG_MISSING);
    }
    object.Clear();
    return failed ? 1 : 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Dump(const std::string& file, int argc, char** argv) {
    cEngine engine;
    const bool text = EndsWith(file, ".o3dt");
    const bool cache = EndsWith(file, ".o3d");
    const std::string stem = file.substr(0, file.rfind('.'));
    const cString name(std::filesystem::path(stem).filename().c_str());
    std::vector<uint8_t> bytes;
    std::string why;
    if ((!text && !cache) || !ReadWholeFile(file, bytes, why)) {
        if (why == "not a file") {
            std::fprintf(stderr, "modeltool: %s: not a file\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n",
                     cConsole::FormatLine(LOG_REFUSED, "Cannot find model '" + cString(stem.c_str()) + "'.",
                                          name, cString("ANIMATEDOBJECT"))
                         .GetText());
        return 1;
    }
    cAnimatedObject object;
    object.SetName(name);
    bool ok = true;
    if (text) {
        cModelText::Read(object, bytes.data(), int(bytes.size()));
    } else {
        ok = cModelCache::Read(object, bytes.data(), int(bytes.size()), cString(stem.c_str()));
    }
    engine.Failed();  // the reader's refusals, on stderr
    // The model as the file holds it; then finished as a load finishes it, for the animation.
    std::string out;
    if (ok) {
        DumpModel(object, out);
    }
    cModelText::Finish(object, 1.0f, WHITE);
    if (ok) {
        ok = DumpAnimation(object, argc, argv, out);
        engine.Failed();
    }
    object.Clear();
    if (!ok) {
        return 1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "rig" && argc == 3) {
        return Rig(argv[2]);
    }
    if (command == "convert" && (argc == 4 || argc == 5)) {
        return Convert(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    }
    if (command == "dump" && argc >= 3 && argc <= 5) {
        return Dump(argv[2], argc - 3, argv + 3);
    }
    return Usage();
}
