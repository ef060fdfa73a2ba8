// GlFrameDiff: the places where a frame differs from the last, and the area the next one is drawn in.
#include "platform/GlFrameDiff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace plat {

namespace {

// a x b of row-major 4 x 4 matrices.
void Multiply(const float a[16], const float b[16], float out[16]) {
    // out must not be a or b, since it is written while both are still being read. With row
    // vectors the left matrix applies first.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[r * 4 + k] * b[k * 4 + c];
            }
            out[r * 4 + c] = sum;
        }
    }
}

}  // namespace

// Empty rectangles are skipped so that a zero one does not stretch the result to the origin: an
// empty one and {10, 10, 20, 20} give {10, 10, 20, 20}.
GfxRect GlFrameDiff::Union(const GfxRect& a, const GfxRect& b) {
    if (IsEmpty(a)) {
        return b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Rectangles that do not meet produce crossed edges: {0, 0, 10, 10} and {20, 0, 30, 10} give left
// 20 and right 10. These are turned into a zero rectangle.
GfxRect GlFrameDiff::Intersection(const GfxRect& a, const GfxRect& b) {
    GfxRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? GfxRect{} : r;
}

// Keeps the list free of overlaps and no longer than most, which must be at least 1 so that a pair
// exists to merge. The areas may grow to cover more than was added, but never less.
void GlFrameDiff::AddArea(std::vector<GfxRect>& areas, GfxRect r, size_t most) {
    if (IsEmpty(r)) {
        return;
    }
    for (;;) {
        // Taken in by what it overlaps, which may then overlap others.
        for (size_t i = 0; i < areas.size();) {
            if (!IsEmpty(Intersection(areas[i], r))) {
                r = Union(areas[i], r);
                areas.erase(areas.begin() + std::ptrdiff_t(i));
                // The grown r can now overlap areas already passed, so the search starts again.
                i = 0;
            } else {
                ++i;
            }
        }
        if (areas.size() < most) {
            areas.push_back(r);
            return;
        }
        // One too many: the pair (r among them) whose union gains least becomes the new r.
        const auto size = [](const GfxRect& a) { return int64_t(a.right - a.left) * (a.bottom - a.top); };
        areas.push_back(r);
        size_t bestA = 0, bestB = 1;
        int64_t best = INT64_MAX;
        for (size_t a = 0; a < areas.size(); ++a) {
            for (size_t b = a + 1; b < areas.size(); ++b) {
                // The pixels the union adds that neither area holds: two 10 x 10 squares side by
                // side with a gap of 10 give 300 - 100 - 100 = 100.
                const int64_t gain = size(Union(areas[a], areas[b])) - size(areas[a]) - size(areas[b]);
                if (gain < best) {
                    best = gain;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        r = Union(areas[bestA], areas[bestB]);
        // bestB is above bestA, so erasing it first keeps bestA valid. The merged r goes round
        // again because it may overlap what is left.
        areas.erase(areas.begin() + std::ptrdiff_t(bestB));
        areas.erase(areas.begin() + std::ptrdiff_t(bestA));
    }
}

bool GlFrameDiff::Contains(const GfxRect& outer, const GfxRect& inner) {
    return IsEmpty(inner) || (inner.left >= outer.left && inner.top >= outer.top &&
                              inner.right <= outer.right && inner.bottom <= outer.bottom);
}

// The pixels a draw can touch: the whole target when they cannot be bounded, nothing when there
// are no vertices, cut to the scissor if there is one. Each vertex must start with its position as
// three floats.
GfxRect GlFrameDiff::DrawBounds(const float world[16], const float view[16], const float projection[16],
                                const void* vertices, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t stride, uint32_t width, uint32_t height, const GfxRect* scissor) {
    const GfxRect whole{0, 0, int32_t(width), int32_t(height)};
    float worldView[16], m[16];
    Multiply(world, view, worldView);
    Multiply(worldView, projection, m);
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    const auto* at = static_cast<const uint8_t*>(vertices) + size_t(minIndex) * stride;
    bool bounded = true;
    for (uint32_t i = 0; i < vertexCount && bounded; ++i, at += stride) {
        float p[3];
        std::memcpy(p, at, sizeof p);
        const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
        // At or behind the eye the clipped primitive may reach anywhere.
        bounded = w > 1e-6f;
        // Maps -1..1 to 0..width, with y turned over: x 0.5 on a width of 800 gives 600, y 0.5 on
        // a height of 600 gives 150. When w fails the test above, the results are not used.
        const float x = ((p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12]) / w + 1.0f) * 0.5f * float(width);
        const float y = (1.0f - (p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13]) / w) * 0.5f * float(height);
        bounded = bounded && std::isfinite(x) && std::isfinite(y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    GfxRect r = whole;
    if (bounded && vertexCount > 0) {
        // A pixel on each side: the half-pixel offset and the rasteriser's rules at the edges.
        const auto clampTo = [](float v, int32_t hi) {
            // Converting a float outside the range of int32_t is undefined, so it is clamped
            // first; one past each edge is enough, as the intersection cuts the rest.
            return int32_t(std::clamp(v, -1.0f, float(hi) + 1.0f));
        };
        // A left of 10.4 becomes 10 - 1 = 9 and a right of 20.2 becomes 21 + 2 = 23.
        r = Intersection(whole, GfxRect{clampTo(std::floor(left) - 1.0f, whole.right),
                                        clampTo(std::floor(top) - 1.0f, whole.bottom),
                                        clampTo(std::ceil(right) + 2.0f, whole.right),
                                        clampTo(std::ceil(bottom) + 2.0f, whole.bottom)});
    } else if (vertexCount == 0) {
        r = GfxRect{};
    }
    return scissor != nullptr ? Intersection(r, *scissor) : r;
}

// lastFrom of -1 makes FirstAfter fail, so the next frame has nothing to be compared with and is
// drawn unclipped.
void GlFrameDiff::Reset() {
    last.clear();
    current.clear();
    lastFrom = -1;
    held = 0;
    clipped = missed = false;
    for (std::vector<GfxRect>& areas : history) {
        areas.clear();
    }
    historyNext = 0;
}

// Index in last of the first op whose segment is the given one or later, or last.size() if there
// is none. Gives -1 when last was recorded from a later mark: with lastFrom 2, segment 1 cannot be
// compared. Ops must be in segment order.
int GlFrameDiff::FirstAfter(int segment) const {
    if (lastFrom < 0 || lastFrom > segment) {
        return -1;
    }
    int i = 0;
    while (i < int(last.size()) && last[size_t(i)].segment < segment) {
        ++i;
    }
    return i;
}

// Appends the areas where two ops differ; either may be null when one frame has more ops. False
// means the difference cannot be bounded, as with a WHOLE_FRAME op, even one alike in both frames.
// Bounds are not compared, so identity alone must tell a moved draw from a still one.
bool GlFrameDiff::Differ(const Op* now, const Op* before, std::vector<GfxRect>& areas, bool onward) {
    if (now != nullptr && before != nullptr && now->identity == before->identity &&
        now->kind == before->kind && now->kind != WHOLE_FRAME) {
        return true;  // alike: nothing to add
    }
    if (onward && now != nullptr && before != nullptr && now->kind == PIXELS && before->kind == PIXELS &&
        !IsEmpty(now->bounds) && !IsEmpty(before->bounds)) {
        // Where it goes next if it moves on as it moved, a few pixels wider.
        const GfxRect& a = now->bounds;
        const GfxRect& b = before->bounds;
        // Each edge moves on by its own last step: a left edge going from 100 to 110 is expected
        // at 120, less ONWARD.
        areas.push_back(GfxRect{2 * a.left - b.left - ONWARD, 2 * a.top - b.top - ONWARD,
                                2 * a.right - b.right + ONWARD, 2 * a.bottom - b.bottom + ONWARD});
    }
    // Both places count: the old one must be redrawn to remove the op, the new one to show it.
    for (const Op* op : {now, before}) {
        if (op == nullptr) {
            continue;
        }
        if (op->kind == WHOLE_FRAME) {
            return false;
        }
        if (op->kind == PIXELS && !IsEmpty(op->bounds)) {
            areas.push_back(op->bounds);
        }
    }
    return true;
}

bool GlFrameDiff::Covers(const std::vector<GfxRect>& areas) const {
    for (const GfxRect& r : areas) {
        // Each area must fit inside a single clip rectangle; one lying across two is reported as
        // not covered, which errs towards a full redraw.
        if (std::none_of(clip.begin(), clip.end(), [&](const GfxRect& c) { return Contains(c, r); })) {
            return false;
        }
    }
    return true;
}

// Starts a frame: Note follows for each op in drawing order, then EndFrame. compareAt depends on
// the last and lastFrom that the previous EndFrame left.
void GlFrameDiff::BeginFrame(int fromMark, bool clip, const std::vector<GfxRect>& area) {
    from = fromMark;
    current.clear();
    missed = false;
    clipped = clip;
    this->clip = area;
    compareAt = FirstAfter(from);
    if (clipped && compareAt < 0) {
        clipped = false;  // nothing to compare with: cannot happen after a frame that predicted this
    }
}

bool GlFrameDiff::Note(int segment, uint64_t identity, Kind kind, const GfxRect& bounds) {
    // Recorded even when unclipped, because EndFrame compares these ops and the next frame is
    // compared with them.
    current.push_back({segment, identity, kind, bounds});
    if (!clipped) {
        return true;
    }
    // Ops are paired by position: with compareAt 5, the third note is compared with last[7]. An op
    // inserted in the middle therefore shifts all later pairs.
    const size_t at = size_t(compareAt) + current.size() - 1;
    const Op* before = at < last.size() ? &last[at] : nullptr;
    std::vector<GfxRect> areas;
    // A change outside the clip was not drawn, so the picture is out of date there and EndFrame
    // must not allow clipping next.
    if (!Differ(&current.back(), before, areas, false) || !Covers(areas)) {
        missed = true;
    }
    // False only for a PIXELS op that touches no clip area; other kinds always return true.
    return kind != PIXELS || std::any_of(clip.begin(), clip.end(),
                                         [&](const GfxRect& c) { return !IsEmpty(Intersection(bounds, c)); });
}

// Finishes the comparison, records what changed and predicts the areas for the next frame. True
// means next is filled and that frame may be clipped to it; an empty next then means nothing
// changed.
bool GlFrameDiff::EndFrame(int keep, uint32_t width, uint32_t height, std::vector<GfxRect>& next) {
    if (clipped) {
        // What the last frame drew after this one's notes ran out.
        for (size_t at = size_t(compareAt) + current.size(); at < last.size(); ++at) {
            std::vector<GfxRect> areas;
            if (!Differ(nullptr, &last[at], areas, false) || !Covers(areas)) {
                missed = true;
            }
        }
    }
    // The changed areas after the mark the next frame keeps.
    bool clippable = keep >= 0 && from <= keep + 1;
    std::vector<GfxRect> changed, areas;
    const int start = FirstAfter(keep + 1);
    if (clippable && start >= 0) {
        size_t i = 0;
        while (i < current.size() && current[i].segment < keep + 1) {
            ++i;
        }
        // Runs until both lists end, so ops present in only one frame are paired with null and add
        // their own bounds.
        for (size_t j = size_t(start); clippable && (i < current.size() || j < last.size()); ++i, ++j) {
            const Op* now = i < current.size() ? &current[i] : nullptr;
            const Op* before = j < last.size() ? &last[j] : nullptr;
            areas.clear();
            clippable = Differ(now, before, areas, true);
            for (const GfxRect& r : areas) {
                AddArea(changed, r, AREAS);
            }
        }
    } else {
        clippable = false;
    }
    if (clippable) {
        // Overwrites the oldest entry of the ring. Frames that could not be compared leave the
        // ring as it is.
        history[historyNext].swap(changed);
        historyNext = (historyNext + 1) % HISTORY;
    }
    // Must follow the comparisons above, which still need the previous frame's ops and lastFrom.
    last.swap(current);
    current.clear();
    lastFrom = from;
    if (missed) {
        held = HISTORY;  // a picture that jumps about: drawn unclipped a while
    }
    if (!clippable || missed) {
        return false;
    }
    // After a miss, HISTORY comparable frames are drawn in full before clipping resumes; frames
    // that return above do not count down.
    if (held > 0) {
        --held;
        return false;
    }
    const GfxRect whole{0, 0, int32_t(width), int32_t(height)};
    next.clear();
    for (const std::vector<GfxRect>& frame : history) {
        for (const GfxRect& r : frame) {
            // Cut to the target first, since the onward areas can lie partly or wholly outside it.
            AddArea(next, Intersection(r, whole), AREAS);
        }
    }
    // An area as large as the target would make clipping pointless, so the next frame is drawn
    // whole.
    return std::none_of(next.begin(), next.end(), [&](const GfxRect& r) { return Contains(r, whole); });
}

}  // namespace plat
