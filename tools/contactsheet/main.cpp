// contactsheet: one picture of the game's art for review.
//   contactsheet DATA_FOLDER OUT.png
// Every model of DATA_FOLDER/Models (.o3d) drawn 0.5 s into its first clip, as scenepng draws it, and
// every texture of DATA_FOLDER/Textures (.otx) on a checkerboard with its content rectangle
// outlined, each in a 160-pixel cell named below it. A model's first clip is its same-name clip, else
// "<model>_idle", else the first "<model>_*" clip that is no model itself. Run it in the folder
// that holds DATA_FOLDER as "Data" (the models' textures resolve there). Exit 1 when nothing can be
// read or the picture cannot be written.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ConsoleErrors.h"
#include "base/cMatrix.h"
#include "cScene.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "render/cBody.h"
#include "render/cModel.h"

namespace fs = std::filesystem;

namespace {

constexpr int CELL = 160;
constexpr int PICTURE = 136;  // the picture's square inside a cell; the name goes below
// Sixteen cells of 160 pixels make the sheet 2560 pixels wide; its height follows from the number
// of cells.
constexpr int COLUMNS = 16;
// Without this font the sheet is still made, only without names.
constexpr const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One place on the sheet. A model or texture that could not be read or drawn keeps its cell with
// an empty rgba, so the sheet shows its name and no picture.
struct Cell {
    std::string name;
    int width = 0, height = 0;  // the picture
    std::vector<uint8_t> rgba;
    int contentWidth = 0, contentHeight = 0;  // textures only
    bool texture = false;
};

// The names are paths below folder with '/' between the parts and the extension removed, such as
// "gui/main/drop_a_b" for a texture. They come back sorted, which FirstClip's binary search needs
// and which keeps the sheet's order the same from run to run. A missing folder gives an empty
// list.
std::vector<std::string> Files(const fs::path& folder, const std::string& extension) {
    std::vector<std::string> names;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return names;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            names.push_back(fs::relative(entry.path(), folder).replace_extension().generic_string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A texture file as straight RGBA; false when it is no texture file.
bool ReadOtx(const fs::path& path, Cell& cell) {
    std::ifstream in(path, std::ios::binary);
    int32_t header[4] = {0, 0, 0, 0};
    // The file starts with four 32-bit integers: width, height, and the width and height of the
    // content. The limits turn away files whose first bytes are no plausible size, and keep the
    // buffer below at 256 MiB or less.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] < 1 || header[1] < 1 ||
        header[0] > 8192 || header[1] > 8192) {
        return false;
    }
    cell.width = header[0];
    cell.height = header[1];
    // Clamped to the texture, so the outline DrawCell draws cannot leave the picture.
    cell.contentWidth = std::clamp(header[2], 0, header[0]);
    cell.contentHeight = std::clamp(header[3], 0, header[1]);
    std::vector<uint8_t> bgra(size_t(cell.width) * cell.height * 4);
    in.read(reinterpret_cast<char*>(bgra.data()), std::streamsize(bgra.size()));
    cell.rgba.resize(bgra.size());
    // The file holds blue, green, red, alpha; the cell wants red first, the order DrawCell reads,
    // so red and blue change places.
    for (size_t i = 0; i < bgra.size(); i += 4) {
        cell.rgba[i] = bgra[i + 2];
        cell.rgba[i + 1] = bgra[i + 1];
        cell.rgba[i + 2] = bgra[i];
        cell.rgba[i + 3] = bgra[i + 3];
    }
    cell.texture = true;
    return true;
}

// A name goes into a script line only when it is one plain token: letters, digits, '_', '-', '.'
// and '/'. A file name with blanks or quotes could otherwise add words to the line.
bool PlainName(const std::string& name) {
    // The cast matters because isalnum is undefined for negative values, which the bytes of a
    // non-ASCII name are where char is signed.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/';
    });
}

// For the model "bee" with the clips "bee_fly" and "bee_idle" this gives "bee_idle", although
// "bee_fly" sorts first. An empty result means that the model is drawn without a clip.
std::string FirstClip(const std::string& model, const std::vector<std::string>& clips,
                      const std::set<std::string>& models) {
    for (const std::string& wanted : {model, model + "_idle"}) {
        // Relies on clips being sorted, as Files returns them. These two names need no PlainName
        // check, because main has already passed the model's name through it.
        if (std::binary_search(clips.begin(), clips.end(), wanted)) {
            return wanted;
        }
    }
    for (const std::string& clip : clips) {
        // A clip that shares its name with a model, say "bee_big", belongs to that model and is
        // passed over. The clip's name ends up in a script line, hence the check for a plain one.
        if (clip.rfind(model + "_", 0) == 0 && !models.count(clip) && PlainName(clip)) {
            return clip;
        }
    }
    return "";
}

// The world box of every vertex below the body.
void Bounds(cBody* body, float low[3], float high[3]) {
    // Only widens low and high, so the caller must start them inverted (low huge, high hugely
    // negative), and the recursion can collect all bodies into the same box.
    for (int i = 0; i < body->GetModelCount(); ++i) {
        cModel* model = body->GetModel(i);
        const int stride = model->GetStride();
        // A position is three floats, 12 bytes, at the start of each vertex; a model with a
        // shorter stride or no vertex data has none to read.
        if (stride < 12 || !model->GetVertexData()) {
            continue;
        }
        const cMatrix& world = model->GetWorldMatrix();
        for (int v = 0; v < model->GetVertexCount(); ++v) {
            const float* p = reinterpret_cast<const float*>(model->GetVertexData() + size_t(v) * stride);
            for (int axis = 0; axis < 3; ++axis) {
                // The vertex is a row vector times the world matrix, whose elements 12 to 14 hold
                // the translation.
                const float value = p[0] * world.m[axis] + p[1] * world.m[4 + axis] +
                                    p[2] * world.m[8 + axis] + world.m[12 + axis];
                low[axis] = std::min(low[axis], value);
                high[axis] = std::max(high[axis], value);
            }
        }
    }
    for (int i = 0; i < body->GetChildCount(); ++i) {
        // Children of other kinds are skipped, together with whatever hangs below them.
        if (cBody* child = dynamic_cast<cBody*>(body->GetChild(i))) {
            Bounds(child, low, high);
        }
    }
}

// Runs the lines against a new scene; with render, draws it into the cell. False after a logged error.
bool RunScene(cInterpreter& interpreter, cModule& root, cConsole& console, int64_t& seen,
              const std::vector<std::string>& lines, const std::string& clip, Cell& cell) {
    // The scene lives only for this call, so each model starts from an empty one. It hangs below
    // the root while the lines run and has to be taken out again before the function returns.
    cScene scene;
    root.AddChild(&scene);
    bool failed = false;
    for (const std::string& line : lines) {
        interpreter.ExecuteLine(cString(line.c_str()), &scene);
        // The remaining lines still run after an error, but errors are no longer asked for here;
        // the call near the end of the function reports those.
        failed = failed || ReportConsoleErrors(console, seen);
    }
    if (!failed) {
        // Fit the camera to the posed model: in front (its +Y side), a little above (up is -Z).
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        // Measured after the lines have run, so the box fits the pose the clip has reached and not
        // the rest pose.
        if (cBody* body = scene.GetCurrentBody()) {
            Bounds(body, low, high);
        }
        // Still inverted means that no vertex was found; a box from -1 to 1 then gives the camera
        // something to look at.
        if (low[0] > high[0]) {
            low[0] = low[1] = low[2] = -1;
            high[0] = high[1] = high[2] = 1;
        }
        float centre[3], radius = 0;
        for (int axis = 0; axis < 3; ++axis) {
            centre[axis] = (low[axis] + high[axis]) / 2;
            radius = std::max(radius, (high[axis] - low[axis]) / 2);
        }
        // The radius is half the longest side of the box, and the lower limit keeps the camera off
        // its target when the model is a single point. For a box from -1 to 1 the distance is 2.6,
        // which puts the camera at 0.91 2.08 -1.3, looking at 0 0 0.
        const float distance = std::max(radius, 0.01f) * 2.6f;
        char camera[256];
        std::snprintf(camera, sizeof camera, "camera %g %g %g %g %g %g", centre[0] + distance * 0.35f,
                      centre[1] + distance * 0.8f, centre[2] - distance * 0.5f, centre[0], centre[1],
                      centre[2]);
        interpreter.ExecuteLine(cString(camera), &scene);
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        // An error logged while drawing counts as a failure even when Render returns a picture,
        // and the cell then stays empty.
        failed = !scene.Render(rgba, width, height) || ReportConsoleErrors(console, seen);
        if (!failed) {
            cell.width = int(width);
            cell.height = int(height);
            cell.rgba = std::move(rgba);
        }
    }
    // Picks up what was logged after the first error, so that it is not charged to the next model,
    // which shares the console and seen.
    ReportConsoleErrors(console, seen);
    root.RemoveChild(&scene);
    (void)clip;
    return !failed;
}

// Centres the text in the cell starting at x, with its baseline at y. Without a font face it draws
// nothing.
void Label(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double x, double y) {
    if (!face) {
        return;
    }
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 10);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Long names lose their start, so the distinguishing end stays readable.
    std::string shown = text;
    // Each pass makes the text one character shorter: "models/bee" becomes "...ls/bee", then
    // "...s/bee", as the cut of four takes the old dots and one letter more. It has to be measured
    // again each time, and the size limit ends the loop.
    while (extents.x_advance > CELL - 6 && shown.size() > 4) {
        shown = "..." + shown.substr(4);
        cairo_text_extents(cr, shown.c_str(), &extents);
    }
    cairo_move_to(cr, x + (CELL - extents.x_advance) / 2, y);
    cairo_show_text(cr, shown.c_str());
}

void DrawCell(cairo_t* cr, cairo_font_face_t* face, const Cell& cell, int index) {
    // Cells fill the rows from left to right: index 17 is the second cell of the second row, at
    // 160 160.
    const double x0 = (index % COLUMNS) * CELL, y0 = (index / COLUMNS) * CELL;
    // The pixel left free on each side lets the darker ground show as lines between the cells.
    cairo_rectangle(cr, x0 + 1, y0 + 1, CELL - 2, CELL - 2);
    cairo_set_source_rgb(cr, 0.16, 0.15, 0.14);
    cairo_fill(cr);
    // Pictures are only made smaller: 272 x 136 is drawn at half size, 136 x 68, while a 64 x 64
    // one keeps its size. An empty cell has width and height 0; the divisions then give infinity
    // and the scale is 1.
    const double scale = std::min(1.0, std::min(double(PICTURE) / cell.width, double(PICTURE) / cell.height));
    const double w = cell.width * scale, h = cell.height * scale;
    const double px = x0 + (CELL - w) / 2, py = y0 + 4 + (PICTURE - h) / 2;
    if (cell.texture) {
        for (int cy = 0; cy * 8 < h; ++cy) {
            for (int cx = 0; cx * 8 < w; ++cx) {
                // The squares at the right and lower edge are trimmed, so the board ends exactly
                // where the picture does and shows only through its transparent parts.
                cairo_rectangle(cr, px + cx * 8, py + cy * 8, std::min(8.0, w - cx * 8),
                                std::min(8.0, h - cy * 8));
                const double grey = (cx + cy) % 2 ? 0.55 : 0.8;
                cairo_set_source_rgb(cr, grey, grey, grey);
                cairo_fill(cr);
            }
        }
    }
    if (!cell.rgba.empty()) {
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cell.width, cell.height);
        // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards,
        // or it may go on using what it had before.
        cairo_surface_flush(picture);
        uint8_t* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        for (int y = 0; y < cell.height; ++y) {
            for (int x = 0; x < cell.width; ++x) {
                const uint8_t* s = cell.rgba.data() + (size_t(y) * cell.width + x) * 4;
                const uint32_t a = s[3];
                // Cairo's ARGB32 is one 32-bit word in the machine's byte order with the colours
                // already multiplied by alpha, so red 200 at alpha 128 is stored as 100.
                // Unmultiplied colours would come out too bright at soft edges.
                const uint32_t word =
                    a << 24 | (s[0] * a / 255) << 16 | (s[1] * a / 255) << 8 | (s[2] * a / 255);
                std::memcpy(data + size_t(y) * stride + size_t(x) * 4, &word, 4);
            }
        }
        cairo_surface_mark_dirty(picture);
        // The shift and the scale apply to the picture alone; restore drops them before the
        // outline and the name, which are placed in sheet pixels.
        cairo_save(cr);
        cairo_translate(cr, px, py);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, picture, 0, 0);
        // The filter belongs to the source pattern, so it can only be set once the picture is the
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(picture);
    }
    if (cell.texture) {
        // The half pixel puts the one-pixel line on pixel centres, where it stays sharp. A content
        // width of 64 at full size gives a rectangle 63 wide, whose line covers pixels 0 to 63.
        cairo_rectangle(cr, px + 0.5, py + 0.5, cell.contentWidth * scale - 1,
                        cell.contentHeight * scale - 1);
        cairo_set_source_rgb(cr, 1, 0.1, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.95, 0.92, 0.85);
    Label(cr, face, cell.name, x0, y0 + CELL - 6);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contactsheet DATA_FOLDER OUT.png\n");
        return 2;
    }
    const fs::path data = argv[1];
    std::vector<Cell> cells;

    cConsole* console = NEW cConsole();
    console->Init();
    cConsole::SetConsole(console);
    cModule* root = NEW cModule();
    cInterpreter* interpreter = NEW cInterpreter();
    interpreter->SetRootModule(root);
    cFileSystem* fileSystem = NEW cFileSystem();
    // Carried through all the models, since they log to the same console.
    int64_t seen = 0;
    const std::vector<std::string> models = Files(data / "Models", ".o3d");
    const std::vector<std::string> clips = Files(data / "Models", ".oan");
    const std::set<std::string> modelSet(models.begin(), models.end());
    for (const std::string& model : models) {
        // The name would become part of the "model" line below. The model still gets its named
        // cell, because the count printed at the end takes one cell for each model.
        if (!PlainName(model)) {
            std::fprintf(stderr, "contactsheet: the model '%s' is not drawn: its name is no plain token\n",
                         model.c_str());
            Cell cell;
            cell.name = model;
            cells.push_back(std::move(cell));
            continue;
        }
        const std::string clip = FirstClip(model, clips, modelSet);
        // The render size is the picture square of a cell, so DrawCell shows the result unscaled.
        // RunScene adds the camera itself, as that depends on the model's size.
        std::vector<std::string> lines = {"screen " + std::to_string(PICTURE) + " " + std::to_string(PICTURE),
                                          "layer 0",
                                          "clear FF5A7A90",
                                          "ambient FF606060",
                                          "light dir -0.4 0.6 0.7 FFFFFFFF 1",
                                          "model " + model + " 1 FFFFFFFF"};
        if (!clip.empty()) {
            lines.push_back("anim 0 " + clip + " 1 1");
            lines.push_back("play 0");
            lines.push_back("advance 0.5");
        } else {
            lines.push_back("advance 0");
        }
        lines.push_back("frames 1");
        Cell cell;
        // Only the last part of the clip's path is shown: "bees/bee" with "bees/bee_idle" reads
        // "bees/bee (bee_idle)". Without a '/', find_last_of gives npos, and adding 1 wraps to 0,
        // which keeps the whole name.
        cell.name = model + (clip.empty() ? "" : " (" + clip.substr(clip.find_last_of('/') + 1) + ")");
        // A failure is reported and the loop goes on, so one bad model does not cost the whole
        // sheet.
        if (!RunScene(*interpreter, *root, *console, seen, lines, clip, cell)) {
            std::fprintf(stderr, "contactsheet: the model %s was not drawn\n", model.c_str());
        }
        cells.push_back(std::move(cell));
    }
    // The engine is needed for the models only. It goes in the reverse order of its making, and
    // the console is unset before it is deleted so that the static pointer does not outlive it.
    delete fileSystem;
    delete interpreter;
    delete root;
    cConsole::SetConsole(nullptr);
    delete console;

    for (const std::string& texture : Files(data / "Textures", ".otx")) {
        Cell cell;
        cell.name = texture;
        if (!ReadOtx(data / "Textures" / (texture + ".otx"), cell)) {
            std::fprintf(stderr, "contactsheet: %s is no texture file\n", texture.c_str());
        }
        cells.push_back(std::move(cell));
    }
    if (cells.empty()) {
        std::fprintf(stderr, "contactsheet: no model or texture below %s\n", argv[1]);
        return 1;
    }

    // Rounds up, so a started row counts in full: 17 cells give (17 + 15) / 16 = 2 rows.
    const int rows = int((cells.size() + COLUMNS - 1) / COLUMNS);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, COLUMNS * CELL, rows * CELL);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
    cairo_paint(cr);
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    cairo_font_face_t* face = nullptr;
    // The face is opened only if FreeType started. Whatever fails leaves its pointer null, which
    // Label and the clean-up below test for.
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, FONT, 0, &ftFace) == 0) {
        face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    } else {
        std::fprintf(stderr, "contactsheet: cannot read %s (package fonts-dejavu-core): cells stay unnamed\n",
                     FONT);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        DrawCell(cr, face, cells[i], int(i));
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(sheet, argv[2]);
    cairo_surface_destroy(sheet);
    // Cairo's face refers to ftFace, and ftFace belongs to the library, so they are released in
    // this order.
    if (face) {
        cairo_font_face_destroy(face);
    }
    if (ftFace) {
        FT_Done_Face(ftFace);
    }
    if (library) {
        FT_Done_FreeType(library);
    }
    // Models or textures that failed have been named on stderr but do not change the exit code;
    // only an unwritten sheet does here.
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("contactsheet: %zu models, %zu textures in %s\n", models.size(), cells.size() - models.size(),
                argv[2]);
    return 0;
}
