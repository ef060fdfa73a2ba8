// WindowProc: hands each platform message to the part of the engine it concerns.
#include "root/WindowProc.h"

#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "engine/cJobHandler.h"
#include "gui/cInterface.h"
#include "platform/MainWindow.h"
#include "platform/MessagePump.h"
#include "root/cOrbel.h"

namespace {

void LogSystem(const char* text) {
    LogMessage(cString(text), LOG_PROGRESS, cString(), cString());
}

cInterface* Interface() {
    return gEngine ? gEngine->GetInterface() : nullptr;
}

bool CustomCursors() {
    return gEngine && gEngine->customCursors;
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
    cJobHandler* jobs = gEngine ? gEngine->GetJobHandler() : nullptr;
    if (jobs && jobs->GetQueuedCount() > 0) {
        return;
    }
    // The link's frame reader has checked the line: at most the frame cap, cut at its first NUL.
    gInterpreter->ExecuteLine(cString(data.data(), static_cast<int>(data.size())));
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
            if (gEngine) {
                gEngine->RequestQuit();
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
                interface->CharTyped(message.character);
            }
            break;
        case plat::MessageType::MOUSEMOVE:
            if (interface) {
                interface->SetMouseClientPosition(message.x, message.y);
            }
            // Once per entry: the leave gets reported, and a custom pointer replaces the system's.
            if (!gMouseTracking && plat::TrackMouseLeave()) {
                while (CustomCursors() && plat::ShowCursor(false) >= 0) {
                }
                gMouseTracking = true;
            }
            break;
        case plat::MessageType::LBUTTONDOWN:
        case plat::MessageType::MBUTTONDOWN:
        case plat::MessageType::RBUTTONDOWN:
            if (interface) {
                interface->MouseDown(message.button);
            }
            break;
        case plat::MessageType::LBUTTONUP:
        case plat::MessageType::MBUTTONUP:
        case plat::MessageType::RBUTTONUP:
            if (interface) {
                interface->MouseUp(message.button);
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
            while (CustomCursors() && plat::ShowCursor(true) < 0) {
            }
            gMouseTracking = false;
            break;
        case plat::MessageType::OPENCONSOLE:
            if (gConsole) {
                gConsole->SetOpen(true);
            }
            break;
        default:
            break;
    }
}
