// ObjectFixture: one empty animated object named "Object", made before each test and deleted after
// it, with the interpreter's fixture around it.
#pragma once

#include "engine/InterpreterFixture.h"
#include "scene/cAnimatedObject.h"

class ObjectFixture : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        object = NEW cAnimatedObject();
        object->SetName("Object");
    }
    void TearDown() override {
        delete object;
        InterpreterFixture::TearDown();
    }

    cAnimatedObject* object = nullptr;
};
