// EditorLink: the engine's end of the link to the external level editor. The editor listens on the
// Unix-domain socket "editor.sock" in the runtime folder; a socket that accepts a connection is
// what "the editor runs" means. Frames in both directions are a 32-bit little-endian length and
// then that many bytes.
//   engine -> editor: a 64-byte name field (the name, at most 63 bytes, zero-padded), then the data
//   editor -> engine: one script line; it ends at the frame's end or at its first NUL
// A socket file or listening process of another user is refused.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

class EditorLink {
public:
    static constexpr size_t NAME_FIELD_SIZE = 64;     // bytes, the name's terminating NUL included
    static constexpr uint32_t MAX_LINE_SIZE = 65536;  // bytes of one editor frame

    // Cuts the editor's byte stream into lines. A frame longer than MAX_LINE_SIZE is skipped,
    // exactly its length, so the frames after it arrive as usual.
    class FrameReader {
    public:
        void Append(const char* bytes, size_t size);
        bool Next(std::string& line);  // the next complete line, if any
        void Clear();
        size_t BufferedSize() const { return buffer.size() - start; }

    private:
        std::vector<char> buffer;  // received bytes; those before start are taken
        size_t start = 0;
        uint64_t skipLeft = 0;  // bytes still to discard of an oversized frame
    };

    EditorLink() = default;
    ~EditorLink();  // disconnects
    EditorLink(const EditorLink&) = delete;
    EditorLink& operator=(const EditorLink&) = delete;

    // Sends one frame and waits until it is written (a stalled editor times out after 2 s and the
    // link is dropped). Connects first when not connected; without an editor it fails at once and
    // quietly. Data of any size goes whole. Safe to call from several threads at once; frames never
    // interleave. False when nothing was sent.
    bool Send(const char* name, const void* data, size_t size);

    // Connected, or a connection can be made now.
    bool IsRunning();

    // Non-blocking: the next complete line from the editor, if any. Partial frames wait in a
    // buffer for later calls (see FrameReader for oversized frames). While disconnected a
    // connection is tried at most once per second. Called by the message pump on the main thread.
    bool Receive(std::string& line);

    void Disconnect();
    bool IsConnected();

private:
    bool ConnectLocked();  // under mutex; true when connected afterwards
    void DropLocked();     // under mutex

    std::mutex mutex;              // guards everything below: senders run on either thread
    int fd = -1;                   // connected socket, -1 when not connected
    FrameReader reader;            // what the editor sent, not yet taken as lines
    bool refusalReported = false;  // the stderr line about a foreign socket is written once
    std::chrono::steady_clock::time_point nextReceiveConnect;  // pump's next connect attempt
};

// The process-wide link: the engine sends through it, the message pump drains it.
EditorLink& GetEditorLink();
bool SendToEditor(const char* name, const void* data, size_t size);
bool IsEditorRunning();
void DisconnectEditor();

}  // namespace plat
