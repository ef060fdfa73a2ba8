// The game rank: the entities' seam reaches the world.
#pragma once

#include "game/cWorldSide.h"
