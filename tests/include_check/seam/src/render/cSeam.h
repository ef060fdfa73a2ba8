// A deliberately wrong include: the renderer reaches past the platform layer.
#pragma once

#include <SDL.h>
