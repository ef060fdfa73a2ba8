// cCatalogue: the list of models and their clips.
#include "cCatalogue.h"

// The builder lives on the heap, so the returned reference stays valid when later models make the
// vector grow.
cModelBuilder& cCatalogue::Model(const std::string& name, const std::string& texture) {
    Entry entry;
    entry.model = std::make_unique<cModelBuilder>(name, texture);
    entries.push_back(std::move(entry));
    return *entries.back().model;
}

// Needs a model to have been added first. The deque keeps references to earlier clips valid.
cClipBuilder& cCatalogue::Clip(const std::string& name, int frames) {
    Entry& entry = entries.back();
    entry.clips.emplace_back(*entry.model, name, frames);
    return entry.clips.back();
}
