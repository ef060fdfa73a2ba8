// The game rank: an entity reaches the world beside it through the entities' seam.
#pragma once

#include "entities/GameLinks.h"
