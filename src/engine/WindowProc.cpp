// WindowProc: hands each platform message to the part of the engine it concerns.
#include "engine/WindowProc.h"

#include <cstring>

#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "engine/cOrbel.h"
#include "gui/cInterface.h"
#include "platform/EditorLink.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"

cOrbel* gApplication = nullptr;

namespace {

void LogSystem(const char* text) {
    LogMessage(cString(text), 0, cString(), cString());
}

cInterface* Interface() {
    return gApplication ? gApplication->GetInterface() : nullptr;
}

// 0 left, 1 middle, 2 right.
int ButtonOf(plat::MessageType type) {
    switch (type) {
        case plat::MessageType::MBUTTONDOWN:
        case plat::MessageType::MBUTTONUP:
            return 1;
        case plat::MessageType::RBUTTONDOWN:
        case plat::MessageType::RBUTTONUP:
            return 2;
        default:
            return 0;
    }
}

void BringForward() {
    plat::ShowMainWindow();
    plat::RaiseMainWindow();
}

// A line from the editor runs against the interpreter's current module, unless jobs are queued: a
// world may be loading on the job thread, and the line is then dropped without a message.
void RunEditorLine(const std::string& data) {
    if (!gInterpreter) {
        return;
    }
    cJobHandler* jobs = gApplication ? gApplication->GetJobHandler() : nullptr;
    if (jobs && jobs->GetQueuedCount() > 0) {
        return;
    }
    // The link refuses longer frames already; a line is what precedes its first NUL.
    if (data.size() > plat::EditorLink::MAX_LINE_SIZE) {
        return;
    }
    const size_t length = strnlen(data.data(), data.size());
    gInterpreter->ExecuteLine(cString(data.data(), static_cast<int>(length)));
}

}  // namespace

void WindowProc(const plat::Message& message) {
    cInterface* interface = Interface();
    switch (message.type) {
        case plat::MessageType::ACTIVATE:
            // Gaining and losing the focus alike.
            if (interface) {
                interface->AcquireKeyboard();
            }
            LogSystem("System: Activate...");
            break;
        case plat::MessageType::CLOSE:
            // The window stays: the program ends only through the quit flag.
            LogSystem("System: Close...");
            if (gApplication) {
                gApplication->RequestQuit();
            }
            break;
        case plat::MessageType::QUERYOPEN:
            LogSystem("System: Query Open...");
            BringForward();
            break;
        case plat::MessageType::SYSCOMMAND_RESTORE:
            LogSystem("System: Restore...");
            BringForward();
            break;
        case plat::MessageType::COPYDATA:
            RunEditorLine(message.data);
            break;
        case plat::MessageType::CHAR:
            if (interface) {
                interface->CharTyped(static_cast<char>(message.character));
            }
            break;
        case plat::MessageType::MOUSEMOVE:
            if (interface) {
                interface->SetMouseClientPosition(message.x, message.y);
            }
            gMouseTracking = true;
            break;
        case plat::MessageType::LBUTTONDOWN:
        case plat::MessageType::MBUTTONDOWN:
        case plat::MessageType::RBUTTONDOWN:
            if (interface) {
                interface->MouseDown(ButtonOf(message.type));
            }
            break;
        case plat::MessageType::LBUTTONUP:
        case plat::MessageType::MBUTTONUP:
        case plat::MessageType::RBUTTONUP:
            if (interface) {
                interface->MouseUp(ButtonOf(message.type));
            }
            break;
        case plat::MessageType::MOUSEWHEEL:
            if (interface) {
                interface->MouseWheel(message.wheel);
            }
            break;
        case plat::MessageType::MOUSELEAVE:
            if (interface) {
                interface->MouseUp(2);
            }
            gMouseTracking = false;
            break;
        default:
            break;
    }
}
