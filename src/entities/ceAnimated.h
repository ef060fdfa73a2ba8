// ceAnimated: a prop that plays one looping animation; other entities use it for carried props.
#pragma once

#include "entities/ceStatic.h"

class ceAnimated : public ceStatic {
public:
    static constexpr const char* TYPE = "ANIMATED";  // the module type
    enum PropertyId { PROP_ANIMATION = 24, PROP_MINPLAYSPEED = 25, PROP_MAXPLAYSPEED = 26 };

    ceAnimated();

    void UpdateProperty(cProperty* property) override;  // its own three read as stored
    void CommitProperty(cProperty* property) override;
    cBody* Spawn(const cString& spawnName) override;

    // Loads a model and its track 0 for an owner that plays it itself; the track is left stopped
    // and "Model" and "Animation" are not changed.
    void Setup(const cString& model, const cString& animation, const cString& material, float scale,
               bool loop, bool pingPong, float speed);
    const cString& GetSetupModel() const { return setupModel; }  // the last Setup's model

private:
    void StartAnimation(const cString& animationName);  // track 0, looping, speed 1
    const cString& StoredText(int id) const;

    cString setupModel;
};
