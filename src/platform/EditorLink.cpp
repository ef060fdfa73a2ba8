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

void EditorLink::FrameReader::Append(const char* bytes, size_t size) {
    // Taken bytes are dropped once they are the larger part, so appending stays cheap.
    if (start > 0 && start >= buffer.size() / 2) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(start));
        start = 0;
    }
    buffer.insert(buffer.end(), bytes, bytes + size);
}

bool EditorLink::FrameReader::Next(std::string& line) {
    for (;;) {
        size_t left = buffer.size() - start;
        if (skipLeft > 0) {
            size_t drop = static_cast<size_t>(std::min<uint64_t>(skipLeft, left));
            start += drop;
            skipLeft -= drop;
            if (skipLeft > 0) {
                return false;
            }
            left -= drop;
        }
        if (left < LENGTH_SIZE) {
            return false;
        }
        uint32_t length = GetLength(buffer.data() + start);
        if (length > MAX_LINE_SIZE) {
            start += LENGTH_SIZE;
            skipLeft = length;
            continue;
        }
        if (left < LENGTH_SIZE + length) {
            return false;
        }
        const char* text = buffer.data() + start + LENGTH_SIZE;
        line.assign(text, strnlen(text, length));
        start += LENGTH_SIZE + length;
        return true;
    }
}

void EditorLink::FrameReader::Clear() {
    buffer.clear();
    start = 0;
    skipLeft = 0;
}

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
    reader.Clear();
    return fd >= 0;
}

void EditorLink::DropLocked() {
    CloseSocket(fd);
    fd = -1;
    reader.Clear();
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
        if (reader.Next(line)) {
            return true;
        }
        char chunk[RECEIVE_CHUNK];
        long got = ReceiveSome(fd, chunk, sizeof(chunk));
        if (got < 0) {
            DropLocked();  // the editor went away; a frame it left unfinished is lost
            nextReceiveConnect = std::chrono::steady_clock::now() + RECEIVE_CONNECT_INTERVAL;
            return false;
        }
        if (got == 0) {
            return false;
        }
        reader.Append(chunk, static_cast<size_t>(got));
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
