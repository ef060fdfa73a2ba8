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
constexpr size_t RECEIVE_CHUNK = 16384;                     // bytes read per call while no frame is complete
constexpr size_t FLUSH_PARTS = 64;                          // queued frames handed to one write
constexpr auto CONNECT_INTERVAL = std::chrono::seconds(1);  // between attempts while no editor runs

// The shifts fix the byte order whatever the host's own is: 300 (0x12C) is written as 2C 01 00 00.
void PutLength(char* at, uint32_t value) {
    for (size_t i = 0; i < LENGTH_SIZE; i++) {
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Each byte goes through unsigned char first; a plain char of 0x80 or more could sign-extend and
// set all the higher bits of the value.
uint32_t GetLength(const char* at) {
    uint32_t value = 0;
    for (size_t i = 0; i < LENGTH_SIZE; i++) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return value;
}

}  // namespace

void EditorLink::FrameReader::Append(const char* bytes, size_t size) {
    if (IsBroken()) {
        return;
    }
    // Taken bytes are dropped once they are the larger part, so appending stays cheap.
    if (start > 0 && start >= buffer.size() / 2) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(start));
        start = 0;
    }
    buffer.insert(buffer.end(), bytes, bytes + size);
}

// Yields at most one line a call and only moves start past what it took; Append does the erasing
// later. The loop goes round again only after the header of an oversized frame.
bool EditorLink::FrameReader::Next(std::string& line) {
    for (;;) {
        if (IsBroken()) {
            return false;
        }
        size_t left = buffer.size() - start;
        // An oversized frame may span many Append calls. What is buffered is dropped now, and
        // skipLeft carries the remainder over to the next call.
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
        // The larger limit is tested first. A length up to 65536 is a line, 65537 to 1048576 is
        // skipped, and anything above breaks the reader until Clear.
        if (length > MAX_SKIPPED_SIZE) {
            // Skipping it would leave the link deaf for up to 4 GiB: the stream is out of step.
            brokenLength = length;
            buffer.clear();
            start = 0;
            return false;
        }
        if (length > MAX_LINE_SIZE) {
            start += LENGTH_SIZE;
            skipLeft = length;
            continue;
        }
        // The header stays in the buffer with start unmoved, so the next call reads the same
        // length again once more bytes have come.
        if (left < LENGTH_SIZE + length) {
            return false;
        }
        const char* text = buffer.data() + start + LENGTH_SIZE;
        // The line ends at the first NUL, but start moves by the full length, or the next header
        // would be read from the wrong place. A frame of length 0 gives an empty line and true.
        line.assign(text, strnlen(text, length));
        start += LENGTH_SIZE + length;
        return true;
    }
}

void EditorLink::FrameReader::Clear() {
    buffer.clear();
    start = 0;
    skipLeft = 0;
    brokenLength = 0;
}

EditorLink::~EditorLink() {
    Disconnect();
}

// Makes one attempt on each call with no throttle of its own; Send and Receive keep separate times
// for that, while IsRunning asks every time.
bool EditorLink::ConnectLocked() {
    if (fd >= 0) {
        return true;
    }
    if (!enabled) {
        return false;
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
    // Half a frame from an earlier connection must not be joined to the bytes of a new one.
    reader.Clear();
    dropReported = false;
    return fd >= 0;
}

bool EditorLink::ConnectThrottledLocked() {
    auto now = std::chrono::steady_clock::now();
    if (now < nextSendConnect) {
        return false;
    }
    if (ConnectLocked()) {
        return true;
    }
    nextSendConnect = now + CONNECT_INTERVAL;
    return false;
}

void EditorLink::DropLocked() {
    CloseSocket(fd);
    fd = -1;
    reader.Clear();
    queue.clear();
    frontWritten = 0;
    queuedBytes = 0;
}

// True means that the link still stands, not that the queue is empty. Throughout, queuedBytes
// equals the sizes of all queued frames less frontWritten.
bool EditorLink::FlushLocked() {
    while (!queue.empty()) {
        SendPart parts[FLUSH_PARTS];
        size_t count = 0;
        for (auto frame = queue.begin(); frame != queue.end() && count < FLUSH_PARTS; ++frame) {
            // Only the oldest frame can be partly written, so only the first part starts past its
            // beginning.
            size_t skip = count == 0 ? frontWritten : 0;
            parts[count++] = SendPart{frame->data() + skip, frame->size() - skip};
        }
        long written = SendSome(fd, parts, count);
        if (written < 0) {
            DropLocked();
            return false;
        }
        if (written == 0) {
            return true;
        }
        size_t left = static_cast<size_t>(written);
        queuedBytes -= left;
        // Example: frames of 100 and 50 bytes with frontWritten 30, and 90 bytes written. The
        // first frame's 70 are used up and it is popped; the other 20 become the new frontWritten,
        // and queuedBytes falls from 120 to 30.
        while (left > 0) {
            size_t rest = queue.front().size() - frontWritten;
            if (left < rest) {
                frontWritten += left;
                break;
            }
            left -= rest;
            queue.pop_front();
            frontWritten = 0;
        }
    }
    return true;
}

// A frame goes straight to the socket only when nothing is queued; otherwise it would overtake
// older frames or land in the middle of a half-written one.
EditorLink::Outcome EditorLink::WriteOrQueueLocked(const char* head, size_t headSize, const void* data,
                                                   size_t size) {
    const size_t frameSize = headSize + size;
    size_t written = 0;
    if (queue.empty()) {
        const SendPart parts[2] = {{head, headSize}, {data, size}};
        long sent = SendSome(fd, parts, 2);
        if (sent < 0) {
            DropLocked();
            return Outcome::FAILED;
        }
        // From here on a partly sent frame must be queued, whatever its size, or the editor would
        // take the next frame's bytes for the end of this one. The size limit is therefore tested
        // only in the other branch.
        written = static_cast<size_t>(sent);
        if (written == frameSize) {
            return Outcome::TAKEN;
        }
    } else if (queuedBytes + frameSize > MAX_QUEUED_SIZE) {
        droppedFrames.fetch_add(1);
        if (!dropReported) {
            dropReported = true;
            std::fprintf(stderr, "Editor link: the editor does not keep up; frames are dropped\n");
        }
        return Outcome::DROPPED;
    }
    // The rest of the frame, from the first byte the socket did not take.
    std::string rest;
    rest.reserve(frameSize - written);
    // Example with a head of 68 and data of 100 bytes: after 20 sent bytes, 48 of the head and all
    // the data are queued; after 80, only the data from byte 12 on, 88 bytes.
    if (written < headSize) {
        rest.append(head + written, headSize - written);
        written = headSize;
    }
    if (size > 0) {
        rest.append(static_cast<const char*>(data) + (written - headSize), frameSize - written);
    }
    queuedBytes += rest.size();
    queue.push_back(std::move(rest));
    return Outcome::TAKEN;
}

bool EditorLink::Send(const char* name, const void* data, size_t size) {
    // The bound keeps the name field plus the data within the 32-bit length.
    if (size > UINT32_MAX - NAME_FIELD_SIZE || (data == nullptr && size != 0)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    const bool wasConnected = fd >= 0;
    if (!wasConnected && !ConnectThrottledLocked()) {
        return false;
    }
    // The zeroed array supplies both the padding and the name's final NUL, as at most 63 bytes are
    // copied in.
    char head[LENGTH_SIZE + NAME_FIELD_SIZE] = {};
    PutLength(head, static_cast<uint32_t>(NAME_FIELD_SIZE + size));
    if (name != nullptr) {
        std::memcpy(head + LENGTH_SIZE, name, strnlen(name, NAME_FIELD_SIZE - 1));
    }
    // A failed flush and a FAILED outcome have both dropped the link already, so ConnectLocked
    // below really connects anew. A DROPPED frame returns here and is not tried again.
    if (FlushLocked()) {
        Outcome outcome = WriteOrQueueLocked(head, sizeof(head), data, size);
        if (outcome != Outcome::FAILED) {
            return outcome == Outcome::TAKEN;
        }
    }
    // An old connection may have died since it was last used (the editor restarted): one fresh try.
    if (wasConnected && ConnectLocked()) {
        // The new connection starts a new stream, so the frame is sent again from its first byte.
        return WriteOrQueueLocked(head, sizeof(head), data, size) == Outcome::TAKEN;
    }
    return false;
}

// An open descriptor does not show that the editor still lives, so the peer is probed first. A
// connection made here is kept for later sends.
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
        nextReceiveConnect = now + CONNECT_INTERVAL;
        if (!ConnectLocked()) {
            return false;
        }
    }
    // The queue is flushed once a call, while reading goes on until a line is complete or the
    // socket has nothing more.
    for (bool flushed = false;;) {
        if (reader.Next(line)) {
            return true;
        }
        // With a broken reader, got stays -1, which leads to the drop below. A result of 0 from
        // the socket only ends this call and keeps the connection.
        if (reader.IsBroken()) {
            std::fprintf(stderr, "Editor frame of %u bytes refused: the link is closed\n",
                         reader.GetBrokenLength());
        }
        // The queue goes out first: the pump is what writes it when nobody else sends.
        long got = -1;
        if (!reader.IsBroken() && (flushed || FlushLocked())) {
            flushed = true;
            char chunk[RECEIVE_CHUNK];
            got = ReceiveSome(fd, chunk, sizeof(chunk));
            if (got > 0) {
                reader.Append(chunk, static_cast<size_t>(got));
                continue;
            }
        }
        if (got < 0) {
            DropLocked();  // the editor went away or broke the stream; a frame left unfinished is lost
            nextReceiveConnect = std::chrono::steady_clock::now() + CONNECT_INTERVAL;
        }
        return false;
    }
}

void EditorLink::Disconnect() {
    std::lock_guard<std::mutex> lock(mutex);
    // Goes round as long as the socket becomes writable in time. The mutex is held throughout, so
    // other senders wait until this ends.
    while (fd >= 0 && FlushLocked() && !queue.empty() && WaitWritable(fd, SEND_TIMEOUT_MS)) {
    }
    DropLocked();
    // Cleared times let the next Send or Receive try to connect at once.
    nextReceiveConnect = std::chrono::steady_clock::time_point();
    nextSendConnect = std::chrono::steady_clock::time_point();
}

bool EditorLink::IsConnected() {
    std::lock_guard<std::mutex> lock(mutex);
    return fd >= 0;
}

void EditorLink::SetEnabled(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    enabled = on;
    if (!on) {
        // Unlike Disconnect, this discards the queued frames without trying to write them.
        DropLocked();
    }
}

size_t EditorLink::GetQueuedSize() {
    std::lock_guard<std::mutex> lock(mutex);
    return queuedBytes;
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
