// A deliberately wrong include: an entity reaches the game object past its seam.
#pragma once

#include "game/cGame.h"
