// The device facts shared by the renderer and the resources.
#include "render/cDeviceInfo.h"

cDeviceInfo gDeviceInfo;
plat::GfxDevice* gDevice = nullptr;
