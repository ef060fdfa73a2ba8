// cCatalogue: every model the generator makes, each with its clips (no clip is shared: a clip keys
// exactly the nodes of its own model).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cClipBuilder.h"
#include "cModelBuilder.h"

class cCatalogue {
public:
    struct Entry {
        std::unique_ptr<cModelBuilder> model;
        std::deque<cClipBuilder> clips;
    };

    // A new model "<folder>/<name>" on the texture.
    cModelBuilder& Model(const std::string& name, const std::string& texture);
    // A new clip of the last model.
    cClipBuilder& Clip(const std::string& name, int frames);

    // The model added last.
    cModelBuilder& Last() { return *entries.back().model; }
    const std::vector<Entry>& Entries() const { return entries; }

private:
    std::vector<Entry> entries;
};

void AddBugModels(cCatalogue& catalogue);
void AddFlowerModels(cCatalogue& catalogue);
void AddItemModels(cCatalogue& catalogue);
void AddPropModels(cCatalogue& catalogue);
void AddWorldModels(cCatalogue& catalogue);
void AddFarWorldModels(cCatalogue& catalogue);
// A field's ground: a 520-unit-wide grid of quads, one texture tile a cell, at the given heights.
void Ground(cCatalogue& catalogue, const std::string& name, const std::string& texture,
            float (*height)(float x, float y));
void AddOrchardModels(cCatalogue& catalogue);
