// A deliberately wrong include: a widget reaches up to the game rank.
#pragma once

#include "entities/ceSide.h"
