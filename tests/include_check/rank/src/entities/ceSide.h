// The game rank: an entity reaches the world beside it.
#pragma once

#include "game/cWorldSide.h"
