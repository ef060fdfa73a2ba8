// GuiImage: putting a named picture on a widget's sprite. A file that is missing or unreadable still
// leaves an empty 0 x 0 texture in the resource manager's list; that counts as not found, so the
// sprite keeps what it showed.
#pragma once

#include "base/cString.h"
#include "render/cModel.h"
#include "render/cResourceManager.h"
#include "render/cTexture.h"

// The texture of that name (got, or loaded on demand) goes to stage 0 of the model's group 0 when it
// holds a picture. Returns what that slot shows afterwards: the new texture, an earlier one, or null.
inline const cTexture* ShowImage(cModel* model, const cString& name) {
    cTexture* found = gResourceManager ? gResourceManager->FindTexture(name, true) : nullptr;
    if (found && found->GetWidth() > 0 && found->GetHeight() > 0) {
        model->SetTexture(0, found, 0);
    }
    return model->GetTexture(0, 0);
}
