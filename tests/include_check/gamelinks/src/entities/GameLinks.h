// The entities' seam: the one file of the entities that includes the game.
#pragma once

#include "game/cGame.h"
