// A deliberately wrong include: the engine reaches up to the root.
#pragma once

#include "root/cOrbel.h"
