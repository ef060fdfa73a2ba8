// Motifs: the shapes the game's pictures share (flowers, drops, coins, stars, panels, bugs), drawn
// into a canvas in the art palette.
#pragma once

#include "Colour.h"

class Canvas;

namespace motif {

// Paths (added to the current path; the caller fills or strokes).
void StarPath(const Canvas& c, double x, double y, double outer, double inner, int points, double turn = 0);
void HexagonPath(const Canvas& c, double x, double y, double radius);
void DropPath(const Canvas& c, double x, double y, double size);  // tip up, (x, y) the round part's centre

// Filled pictures with a dark outline and a soft highlight.
void Flower(const Canvas& c, double x, double y, double radius, int petals, const Colour& petal,
            const Colour& heart);
void Drop(const Canvas& c, double x, double y, double size, const Colour& colour);
void Coin(const Canvas& c, double x, double y, double radius);
void Star(const Canvas& c, double x, double y, double radius, const Colour& colour);
void Seed(const Canvas& c, double x, double y, double size, double turn, const Colour& colour);
// A panel with a honey-gold rim and a soft shadow, in the rectangle, filled from top to bottom with
// the two colours (cream by default).
void Panel(Canvas& c, double x, double y, double w, double h, double radius, double alpha = 1,
           const Colour& top = art::CREAM.Lighter(0.3), const Colour& bottom = art::CREAM.Lighter(-0.05));
// A rounded honey button with a light top.
void Button(Canvas& c, double x, double y, double w, double h, const Colour& colour);
// A dark outline stroke of the current path (kept), then its fill with the given colour from top
// to bottom lighter to darker.
void FillOutlined(const Canvas& c, const Colour& colour, double top, double bottom, double line);

// Bugs, facing the viewer, fitting a circle of the radius.
void Bee(const Canvas& c, double x, double y, double radius);
void Bumblebee(const Canvas& c, double x, double y, double radius);
void Caterpillar(const Canvas& c, double x, double y, double radius);
void Runner(const Canvas& c, double x, double y, double radius);

}  // namespace motif
