// ceStatic: a prop of the world, a model placed by the world script.
#pragma once

#include "render/cBody.h"

class cAnimatedObject;

class ceStatic : public cBody {
public:
    static constexpr const char* TYPE = "STATIC";  // the module type
    enum PropertyId { PROP_MODEL = 23, PROP_FIRST_DERIVED = 24 };

    ceStatic();
    ~ceStatic() override;  // deletes the model object itself, before the other children

    // Makes the model object: an unsaveable child that shows the model.
    void Init() override;
    void UpdateProperty(cProperty* property) override;  // "Model" reads as it was stored
    void CommitProperty(cProperty* property) override;
    cBody* Spawn(const cString& spawnName) override;

    cAnimatedObject* GetModelObject() const { return modelObject; }

protected:
    // Deletes the model object's parts and loads the model unless the name is "" or "0"; false when
    // nothing was asked for.
    bool ReloadModel(const cString& modelName);

    cAnimatedObject* modelObject;  // a child body; null until Init
};
