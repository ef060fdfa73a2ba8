// PumpTestHelpers: SDL's event system for one test, and the pump's messages drained and written
// as short texts so a whole sequence compares in one line.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MainWindow.h"
#include "platform/MessagePump.h"

// SDL's events only (no video), a clean pump before and after.
class SdlEventsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearMessages();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override {
        plat::ClearMessages();
        plat::ClearWindowStateForTesting();
        SDL_Quit();
    }
};

// One message as text: "char a", "char 13", "move 5,6", "down 0", "up 2", "wheel -120", "leave",
// "console", "activate 1"; other kinds by number.
inline std::string Describe(const plat::Message& m) {
    using plat::MessageType;
    switch (m.type) {
        case MessageType::CHAR:
            return m.character > 32 && m.character < 127
                       ? std::string("char ") + static_cast<char>(m.character)
                       : "char " + std::to_string(m.character);
        case MessageType::MOUSEMOVE:
            return "move " + std::to_string(m.x) + "," + std::to_string(m.y);
        case MessageType::LBUTTONDOWN:
        case MessageType::MBUTTONDOWN:
        case MessageType::RBUTTONDOWN:
            return "down " + std::to_string(m.button) + " at " + std::to_string(m.x) + "," +
                   std::to_string(m.y);
        case MessageType::LBUTTONUP:
        case MessageType::MBUTTONUP:
        case MessageType::RBUTTONUP:
            return "up " + std::to_string(m.button);
        case MessageType::MOUSEWHEEL:
            return "wheel " + std::to_string(m.wheel);
        case MessageType::MOUSELEAVE:
            return "leave";
        case MessageType::OPENCONSOLE:
            return "console";
        case MessageType::ACTIVATE:
            return "activate " + std::to_string(m.x);
        default:
            return "type " + std::to_string(static_cast<int>(m.type));
    }
}

// Every message up to the next empty report (one frame's worth), described.
inline std::vector<std::string> DrainFrame() {
    std::vector<std::string> out;
    plat::Message message;
    while (plat::PeekMessage(message)) {
        out.push_back(Describe(message));
    }
    return out;
}
