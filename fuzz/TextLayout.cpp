// Fuzz target: the text widget's layout with a font made in memory. The input's first 512 bytes are
// the font's metrics, the rest the text, laid out in each alignment, proportional or not. Whatever
// the bytes, the glyphs stay within the 16-bit index range and every index names a written vertex.
#include <cstdint>
#include <cstdlib>

#include "gui/cFont.h"
#include "gui/cText.h"
#include "render/cModel.h"

namespace {

constexpr int METRICS_BYTES = 2 * cFont::METRIC_CODES;

void Check(cText& text) {
    cModel* model = text.GetGlyphModel();
    const int vertices = model->GetVertexCount();
    const int indices = model->GetIndexCount(0);
    if (vertices > 4 * cText::MAX_GLYPHS || vertices % 4 != 0 || indices != vertices / 4 * 6) {
        std::abort();
    }
    const auto* index = reinterpret_cast<const uint16_t*>(model->GetIndexData(0));
    for (int i = 0; i < indices; ++i) {
        if (index[i] >= vertices) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    const int metrics = size < size_t(METRICS_BYTES) ? int(size) : METRICS_BYTES;
    cFont font;
    font.ReadMetrics(data, metrics);
    cText text;
    text.SetFont(&font);
    text.SetSize(300.0f, 200.0f);
    text.SetText(cString(reinterpret_cast<const char*>(data) + metrics, int(size) - metrics));
    for (int alignment = cText::ALIGN_LEFT; alignment <= cText::ALIGN_RIGHT; ++alignment) {
        for (const bool proportional : {true, false}) {
            text.SetStyle(alignment, 0xFFFFFFFFu, 16.0f, 24.0f, 0.125f, 0xFF808080u, 0.25f);
            text.SetProportional(proportional);
            text.Rebuild();
            Check(text);
        }
    }
    return 0;
}
