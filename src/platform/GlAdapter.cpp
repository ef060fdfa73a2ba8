// GlAdapter: the OpenGL 3.3 core backend's adapter. Not built yet: there is no video.
#include "platform/GfxAdapter.h"

namespace plat {

GfxAdapter* CreateGlAdapter() {
    return nullptr;
}

}  // namespace plat
