// The game rank: the world reaches an entity beside it.
#pragma once

#include "entities/ceSide.h"
