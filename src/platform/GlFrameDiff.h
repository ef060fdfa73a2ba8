// GlFrameDiff: where a frame differs from the one before it, after the mark both start from. Each
// operation on the back buffer after that mark (a draw or a clear) is noted with what it asked of the
// device (its identity: the device's whole state and its own data) and the rectangle it may touch.
// Two frames whose operations agree one by one except at some places leave the same pixels outside
// the rectangles of those places: every pixel there met the same operations in the same order.
//
// The next frame is predicted to change within the areas that the last few frames changed (a pulsing
// light, a swinging portrait), a few rectangles apart from each other: it restores only those from
// the picture kept at the mark, draws its operations clipped to each that they reach and leaves out
// those that reach none, and the rest of the back buffer keeps the last frame's picture. While it
// draws, each operation is checked against the last frame's; one that differs outside the areas
// makes the frame a miss: it shows the last frame's picture, and the next frames are drawn unclipped
// for a while.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/GfxTypes.h"

namespace plat {

class GlFrameDiff {
public:
    // What a noted operation does to the back buffer.
    enum Kind : uint8_t {
        PIXELS,      // changes pixels of the back buffer inside its rectangle only
        ELSEWHERE,   // changes another target, never the back buffer
        WHOLE_FRAME  // reads or copies the back buffer (no clipped frame can hold it)
    };

    // Forgets the frames: the next one is compared with none and clipped nowhere.
    void Reset();
    // A drawn frame begins: its operations are noted from after `from` marks (the mark kept and
    // one, or 0), clipped to the areas `clip` (apart from each other) when `clipped` is set.
    void BeginFrame(int from, bool clipped, const std::vector<GfxRect>& clip);
    // An operation made after `segment` marks. Returns whether it must be made: false for one on
    // the back buffer that reaches none of a clipped frame's areas.
    bool Note(int segment, uint64_t identity, Kind kind, const GfxRect& bounds);
    // The drawn frame is over. `keep` is the mark the next frame starts from (-1 none), `width` and
    // `height` the back buffer's size. True, with the areas in `clip`, when the next frame may be
    // clipped to them.
    bool EndFrame(int keep, uint32_t width, uint32_t height, std::vector<GfxRect>& clip);

    bool IsClipped() const { return clipped; }
    const std::vector<GfxRect>& GetClip() const { return clip; }
    // This clipped frame met an operation that differed outside its clip.
    bool Missed() const { return missed; }

    // The pixels a draw may touch on a target of `width` x `height`: its vertices' positions (the
    // first three floats of each, from `minIndex` on) through world, view and projection (row
    // vectors) to pixels, widened by a pixel for the rasteriser's rules and cut by the scissor
    // rectangle when `scissor` is not null. The whole target for a vertex at or behind the eye.
    static GfxRect DrawBounds(const float world[16], const float view[16], const float projection[16],
                              const void* vertices, uint32_t minIndex, uint32_t vertexCount, uint32_t stride,
                              uint32_t width, uint32_t height, const GfxRect* scissor);

    static bool IsEmpty(const GfxRect& r) { return r.right <= r.left || r.bottom <= r.top; }
    static GfxRect Union(const GfxRect& a, const GfxRect& b);
    static GfxRect Intersection(const GfxRect& a, const GfxRect& b);
    static bool Contains(const GfxRect& outer, const GfxRect& inner);
    // Adds a rectangle to areas that stay apart from each other: one it overlaps takes it in, and
    // beyond `most` the two whose union adds least become one.
    static void AddArea(std::vector<GfxRect>& areas, GfxRect r, size_t most);

private:
    struct Op {
        int segment;
        uint64_t identity;
        Kind kind;
        GfxRect bounds;
    };
    static constexpr int HISTORY = 8;     // frames whose changed areas make the next clip
    static constexpr size_t AREAS = 4;    // rectangles a clip holds at most
    static constexpr int32_t ONWARD = 4;  // pixels of slack around where a moving operation goes next

    // The first of the last frame's operations after mark `mark`; -1 when its notes begin later.
    int FirstAfter(int mark) const;
    // Adds to `areas` where the two operations (either may be missing) may leave different pixels,
    // and with `onward` where a moving one goes next; false when no clipped frame can hold the
    // difference.
    static bool Differ(const Op* now, const Op* before, std::vector<GfxRect>& areas, bool onward);
    // Whether the clip holds every area.
    bool Covers(const std::vector<GfxRect>& areas) const;

    std::vector<Op> last, current;  // the last drawn frame's notes, this frame's
    int lastFrom = -1;              // the mark the last frame's notes begin at; -1 none
    int from = 0;
    int compareAt = -1;  // this frame's first note compares with the last frame's note here
    bool clipped = false;
    bool missed = false;
    std::vector<GfxRect> clip;
    std::vector<GfxRect> history[HISTORY];  // the changed areas of the last frames
    int historyNext = 0;
    int held = 0;  // frames still drawn unclipped after a miss
};

}  // namespace plat
