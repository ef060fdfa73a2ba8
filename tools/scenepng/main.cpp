// scenepng: renders a scene script headless and writes its last frame as a PNG.
//   scenepng SCENE.osc OUT.png
// The script's lines run against the tool's own module ("SCENEPNG"): screen, layers, bodies,
// models, lights, fog and the number of frames. The clock is fixed (dt 1/60). Exit 0, or 1 after
// the log line when the script or the rendering failed, or with the reason when the picture cannot be
// written (an old picture then stays whole).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleErrors.h"
#include "PictureWriter.h"
#include "WholeFile.h"
#include "cScene.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "render/cRenderer.h"

namespace {

int Fail(const std::string& reason) {
    std::fprintf(stderr, "scenepng: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scenepng SCENE.osc OUT.png\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(argv[1], bytes, why)) {
        return Fail(std::string("cannot read ") + argv[1] + ": " + why);
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));

    cConsole* console = NEW cConsole();
    console->Init();
    cConsole::SetConsole(console);
    cModule* root = NEW cModule();
    cInterpreter* interpreter = NEW cInterpreter();
    interpreter->SetRootModule(root);
    cFileSystem* fileSystem = NEW cFileSystem();
    int64_t seen = 0;

    int result = 0;
    {
        cScene scene;
        root->AddChild(&scene);
        std::string text;
        bool failed = false;
        while (!failed && std::getline(in, text)) {
            if (!text.empty() && text.back() == '\r') {
                text.pop_back();
            }
            interpreter->ExecuteLine(cString(text.c_str()), &scene);
            failed = ReportConsoleErrors(*console, seen);
        }
        if (!failed) {
            std::vector<uint8_t> rgba;
            uint32_t width = 0;
            uint32_t height = 0;
            failed = !scene.Render(rgba, width, height) || ReportConsoleErrors(*console, seen);
            if (!failed && !WritePng(argv[2], int(width), int(height), rgba, &why)) {
                failed = true;
                std::fprintf(stderr, "scenepng: cannot write %s: %s\n", argv[2], why.c_str());
            }
        }
        ReportConsoleErrors(*console, seen);
        root->RemoveChild(&scene);
        result = failed ? 1 : 0;
    }
    delete fileSystem;
    delete interpreter;
    delete root;
    cConsole::SetConsole(nullptr);
    delete console;
    return result;
}
