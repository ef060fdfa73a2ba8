// EditorLink: the engine's end of the link to the external level editor. The editor listens on the
// Unix-domain socket "editor.sock" in the runtime folder; a socket that accepts a connection is
// what "the editor runs" means. Frames in both directions are a 32-bit little-endian length and
// then that many bytes.
//   engine -> editor: a 64-byte name field (the name, at most 63 bytes, zero-padded), then the data
//   editor -> engine: one script line; it ends at the frame's end or at its first NUL
// A socket file or listening process of another user is refused.
//
// Sending never waits on the editor: a frame goes to the socket as far as it takes it now, the rest
// waits in a queue that the next sender, or the message pump each frame, writes out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

class EditorLink {
public:
    static constexpr size_t NAME_FIELD_SIZE = 64;          // bytes, the name's terminating NUL included
    static constexpr uint32_t MAX_LINE_SIZE = 65536;       // bytes of one editor frame
    static constexpr uint32_t MAX_SKIPPED_SIZE = 1 << 20;  // bytes; a longer editor frame is broken
    static constexpr size_t MAX_QUEUED_SIZE = 16 << 20;    // bytes of frames waiting for the editor

    // Cuts the editor's byte stream into lines. A frame longer than MAX_LINE_SIZE is skipped,
    // exactly its length, so the frames after it arrive as usual. A length beyond MAX_SKIPPED_SIZE
    // is no frame the editor means to send: the stream is broken and yields nothing more.
    class FrameReader {
    public:
        void Append(const char* bytes, size_t size);
        bool Next(std::string& line);  // the next complete line, if any
        void Clear();
        size_t BufferedSize() const { return buffer.size() - start; }
        bool IsBroken() const { return brokenLength != 0; }
        uint32_t GetBrokenLength() const { return brokenLength; }

    private:
        std::vector<char> buffer;  // received bytes; those before start are taken
        size_t start = 0;
        uint64_t skipLeft = 0;      // bytes still to discard of an oversized frame
        uint32_t brokenLength = 0;  // the length that broke the stream, 0 while it is sound
    };

    EditorLink() = default;
    ~EditorLink();  // disconnects
    EditorLink(const EditorLink&) = delete;
    EditorLink& operator=(const EditorLink&) = delete;

    // Sends one frame without waiting: what the socket does not take now is queued (copied) and
    // written out later, by the next sender or the pump. Connects first when not connected, trying
    // at most once per second; without an editor it fails at once and quietly. Data of any size goes
    // whole. While the queue holds more than MAX_QUEUED_SIZE bytes new frames are dropped whole
    // (counted; one line on stderr per connection); a larger frame is still taken when the queue is
    // empty. Safe to call from several threads at once; frames are never cut or interleaved. False
    // when the frame was not sent or queued.
    bool Send(const char* name, const void* data, size_t size);

    // Connected, or a connection can be made now.
    bool IsRunning();

    // Non-blocking: writes out queued frames as far as the editor takes them, then the next
    // complete line from the editor, if any. Partial frames wait in a buffer for later calls (see
    // FrameReader for oversized frames; a broken stream ends the connection). While disconnected a
    // connection is tried at most once per second. Called by the message pump on the main thread.
    bool Receive(std::string& line);

    // Writes out what is queued, waiting while the editor takes it (giving up after
    // SEND_TIMEOUT_MS without progress), then closes the connection.
    void Disconnect();
    bool IsConnected();
    // While disabled the link never connects (a second start leaves the editor to the first
    // instance); enabled from the start.
    void SetEnabled(bool on);
    uint64_t GetDroppedCount() const { return droppedFrames.load(); }  // frames dropped, ever
    size_t GetQueuedSize();                                            // bytes waiting to be written

private:
    enum class Outcome { TAKEN, DROPPED, FAILED };

    bool ConnectLocked();           // under mutex; true when connected afterwards
    bool ConnectThrottledLocked();  // the same, but a failed attempt waits a second for the next
    void DropLocked();              // under mutex: closes the socket, forgets queue and reader
    bool FlushLocked();             // writes what the socket takes now; false when the link dropped
    Outcome WriteOrQueueLocked(const char* head, size_t headSize, const void* data, size_t size);

    std::mutex mutex;               // guards everything below: senders run on either thread
    int fd = -1;                    // connected socket, -1 when not connected
    FrameReader reader;             // what the editor sent, not yet taken as lines
    std::deque<std::string> queue;  // frames waiting to be written, oldest first
    size_t frontWritten = 0;        // bytes of queue.front() already written
    size_t queuedBytes = 0;         // bytes of the queue still to be written
    bool dropReported = false;      // the stderr line about dropped frames, once per connection
    bool refusalReported = false;   // the stderr line about a foreign socket is written once
    bool enabled = true;            // false: no connection is made
    std::atomic<uint64_t> droppedFrames{0};
    std::chrono::steady_clock::time_point nextReceiveConnect;  // pump's next connect attempt
    std::chrono::steady_clock::time_point nextSendConnect;     // senders' next connect attempt
};

// The process-wide link: the engine sends through it, the message pump drains it.
EditorLink& GetEditorLink();
bool SendToEditor(const char* name, const void* data, size_t size);
bool IsEditorRunning();
void DisconnectEditor();

}  // namespace plat
