// EditorLink: framing and connection handling of the editor link.
#include "platform/EditorLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/LocalSocket.h"
#include "platform/RuntimeFolder.h"

namespace plat {

namespace {

constexpr size_t LENGTH_SIZE = 4;
constexpr size_t RECEIVE_CHUNK = 16384;  // bytes read per call while no frame is complete
constexpr auto RECEIVE_CONNECT_INTERVAL = std::chrono::seconds(1);

void PutLength(char* at, uint32_t value) {
    for (size_t i = 0; i < LENGTH_SIZE; i++) {
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

uint32_t GetLength(const char* at) {
    uint32_t value = 0;
    for (size_t i = 0; i < LENGTH_SIZE; i++) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return value;
}

}  // namespace

EditorLink::~EditorLink() {
    Disconnect();
}

bool EditorLink::ConnectLocked() {
    if (fd >= 0) {
        return true;
    }
    std::string path = GetRuntimePath("editor.sock");
    if (path.empty()) {
        return false;
    }
    ConnectResult result;
    fd = ConnectLocalSocket(path, result);
    if (result == ConnectResult::REFUSED && !refusalReported) {
        refusalReported = true;
        std::fprintf(stderr, "Editor socket refused: %s belongs to another user\n", path.c_str());
    }
    incoming.clear();
    skipLeft = 0;
    return fd >= 0;
}

void EditorLink::DropLocked() {
    CloseSocket(fd);
    fd = -1;
    incoming.clear();
    skipLeft = 0;
}

bool EditorLink::Send(const char* name, const void* data, size_t size) {
    if (size > UINT32_MAX - NAME_FIELD_SIZE || (data == nullptr && size != 0)) {
        return false;
    }
    char head[LENGTH_SIZE + NAME_FIELD_SIZE] = {};
    PutLength(head, static_cast<uint32_t>(NAME_FIELD_SIZE + size));
    if (name != nullptr) {
        std::memcpy(head + LENGTH_SIZE, name, strnlen(name, NAME_FIELD_SIZE - 1));
    }
    std::lock_guard<std::mutex> lock(mutex);
    bool wasConnected = fd >= 0;
    if (!ConnectLocked()) {
        return false;
    }
    if (SendAll(fd, head, sizeof(head), data, size)) {
        return true;
    }
    DropLocked();
    // An old connection may have died since it was last used (the editor restarted): one fresh try.
    if (wasConnected && ConnectLocked()) {
        if (SendAll(fd, head, sizeof(head), data, size)) {
            return true;
        }
        DropLocked();
    }
    return false;
}

bool EditorLink::IsRunning() {
    std::lock_guard<std::mutex> lock(mutex);
    if (fd >= 0 && HasPeerClosed(fd)) {
        DropLocked();
    }
    return ConnectLocked();
}

bool EditorLink::Receive(std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0) {
        auto now = std::chrono::steady_clock::now();
        if (now < nextReceiveConnect) {
            return false;
        }
        nextReceiveConnect = now + RECEIVE_CONNECT_INTERVAL;
        if (!ConnectLocked()) {
            return false;
        }
    }
    for (;;) {
        // Discard what is left of an oversized frame.
        if (skipLeft > 0 && !incoming.empty()) {
            size_t drop = static_cast<size_t>(std::min<uint64_t>(skipLeft, incoming.size()));
            incoming.erase(incoming.begin(), incoming.begin() + static_cast<long>(drop));
            skipLeft -= drop;
        }
        if (skipLeft == 0 && incoming.size() >= LENGTH_SIZE) {
            uint32_t length = GetLength(incoming.data());
            if (length > MAX_LINE_SIZE) {
                incoming.erase(incoming.begin(), incoming.begin() + LENGTH_SIZE);
                skipLeft = length;
                continue;
            }
            if (incoming.size() >= LENGTH_SIZE + length) {
                const char* text = incoming.data() + LENGTH_SIZE;
                line.assign(text, strnlen(text, length));
                incoming.erase(incoming.begin(), incoming.begin() + static_cast<long>(LENGTH_SIZE + length));
                return true;
            }
        }
        size_t old = incoming.size();
        incoming.resize(old + RECEIVE_CHUNK);
        long got = ReceiveSome(fd, incoming.data() + old, RECEIVE_CHUNK);
        incoming.resize(old + static_cast<size_t>(got > 0 ? got : 0));
        if (got < 0) {
            DropLocked();  // the editor went away; a frame it left unfinished is lost
            nextReceiveConnect = std::chrono::steady_clock::now() + RECEIVE_CONNECT_INTERVAL;
            return false;
        }
        if (got == 0) {
            return false;
        }
    }
}

void EditorLink::Disconnect() {
    std::lock_guard<std::mutex> lock(mutex);
    DropLocked();
    nextReceiveConnect = std::chrono::steady_clock::time_point();
}

bool EditorLink::IsConnected() {
    std::lock_guard<std::mutex> lock(mutex);
    return fd >= 0;
}

namespace {
EditorLink gEditorLink;
}  // namespace

EditorLink& GetEditorLink() {
    return gEditorLink;
}

bool SendToEditor(const char* name, const void* data, size_t size) {
    return gEditorLink.Send(name, data, size);
}

bool IsEditorRunning() {
    return gEditorLink.IsRunning();
}

void DisconnectEditor() {
    gEditorLink.Disconnect();
}

}  // namespace plat
