// meshgen: writes every model and clip of the game as text files below a data folder, and the list
// of the conversions that turn them into caches.
//   meshgen DATA LIST
// DATA receives Models/<name>.o3dt and Models/<clip>.oant; LIST gets one line per clip, "MODEL CLIP"
// (a model without clips has a line of its own). A model outside 100 to 1,500 triangles or with more
// than 32 clusters in a mesh stops the run (exit 1); exit 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "cCatalogue.h"

namespace {

constexpr int MIN_TRIANGLES = 100;
constexpr int MAX_TRIANGLES = 1500;
constexpr int MAX_CLUSTERS = 32;  // cluster 0 and 31 named ones

void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Names what is wrong with a model on stderr; false when something is.
bool Check(const cModelBuilder& model) {
    bool ok = true;
    const int triangles = model.TriangleCount();
    if (triangles < MIN_TRIANGLES || triangles > MAX_TRIANGLES) {
        std::fprintf(stderr, "meshgen: %s has %d triangles\n", model.Name().c_str(), triangles);
        ok = false;
    }
    for (const auto& node : model.Nodes()) {
        if (int(node.clusters.size()) + 1 > MAX_CLUSTERS) {
            std::fprintf(stderr, "meshgen: %s has too many clusters in %s\n", model.Name().c_str(),
                         node.name.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: meshgen DATA LIST\n");
        return 2;
    }
    try {
        cCatalogue catalogue;
        AddBugModels(catalogue);
        AddFlowerModels(catalogue);
        AddItemModels(catalogue);
        AddPropModels(catalogue);
        AddWorldModels(catalogue);
        AddOrchardModels(catalogue);
        const std::filesystem::path models = std::filesystem::path(argv[1]) / "Models";
        std::string list;
        int clips = 0;
        bool ok = true;
        for (const auto& entry : catalogue.Entries()) {
            ok = Check(*entry.model) && ok;
        }
        if (!ok) {
            return 1;
        }
        for (const auto& entry : catalogue.Entries()) {
            Write(models / (entry.model->Name() + ".o3dt"), entry.model->Text());
            if (entry.clips.empty()) {
                list += entry.model->Name() + "\n";
            }
            for (const auto& clip : entry.clips) {
                Write(models / (clip.Name() + ".oant"), clip.Text());
                list += entry.model->Name() + " " + clip.Name() + "\n";
                ++clips;
            }
        }
        Write(argv[2], list);
        std::printf("meshgen: %zu models, %d clips\n", catalogue.Entries().size(), clips);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "meshgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
