// RecordingFixture: a renderer on the recording backend, with its own console and runtime folder
// (so no editor is found) and the message boxes and sleeps captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "platform/EditorLink.h"
#include "platform/MessageBox.h"
#include "platform/RecordingAdapter.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"
#include "platform/Thread.h"
#include "render/cRenderer.h"
#include "render/cScreen.h"

class RecordingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_shared<plat::RecordingState>();
        plat::UseRecordingBackend(state);
        boxes.clear();
        sleeps.clear();
        plat::SetMessageBoxHook([](const char* text, const char*) { boxes.push_back(text); });
        plat::SetSleepHookForTesting([](int ms) { sleeps.push_back(ms); });
        gEditorEngineWindow = false;
    }
    void TearDown() override {
        delete renderer;
        renderer = nullptr;
        plat::SetGfxAdapterFactory(nullptr);
        plat::SetMessageBoxHook(nullptr);
        plat::SetSleepHookForTesting(nullptr);
        cRenderer::SetConfiguredWidthQuery(nullptr);
        plat::DisconnectEditor();
    }

    // A renderer with its device, the log of both emptied (lines kept: the console's, for a look).
    bool Start(int width, int height, bool windowed, bool keepLines = false) {
        renderer = NEW cRenderer();
        renderer->Init();
        bool made = renderer->InitDevice(cString("Quillimet"), width, height, windowed);
        state->ClearLog();
        if (!keepLines) {
            log.Clear();
        }
        return made;
    }

    // The console lines that start with the prefix.
    std::vector<std::string> LinesOf(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines()) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    TempFolder runtime;
    ScopedEnv runtimeDir{"QUILLIMET_RUNTIME_DIR", runtime.Path().c_str()};
    LogCapture log;
    std::shared_ptr<plat::RecordingState> state;
    cRenderer* renderer = nullptr;
    static inline std::vector<std::string> boxes;
    static inline std::vector<int> sleeps;
};
