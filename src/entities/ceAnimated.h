// ceAnimated: a prop that plays one looping animation; other entities use it for carried props.
#pragma once

#include "entities/ceStatic.h"

class ceAnimated : public ceStatic {
public:
    enum PropertyId { PROP_ANIMATION = 24, PROP_MINPLAYSPEED = 25, PROP_MAXPLAYSPEED = 26 };

    ceAnimated();

    cBody* Spawn(const cString& spawnName) override;

    // Sets the prop up for another entity: model and animation, material, scale, loop, back and
    // forth, speed. Kept until the prop's model object comes with the props.
    void Setup(const cString& modelName, const cString& animationName, const cString& materialName,
               float scale, bool loop, bool pingPong, float speed) {
        setupModel = modelName;
        setupAnimation = animationName;
        (void)materialName;
        (void)scale;
        (void)loop;
        (void)pingPong;
        (void)speed;
    }
    cString setupModel;
    cString setupAnimation;
};
