// StandInEditor: the editor program's side of the link for the tests: it listens on the test's
// runtime folder, records every frame the engine sends (name and data) on a thread of its own, and
// sends script lines.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/LinkTestHelpers.h"

struct EditorMessage {
    std::string name;
    std::string data;
};

class StandInEditor {
public:
    explicit StandInEditor(const std::string& socketPath) : editor(socketPath) {}
    ~StandInEditor() { Stop(); }

    bool IsListening() const { return editor.IsListening(); }

    // Waits for the engine's connection, then records frames until the engine closes its end.
    bool Accept() {
        if (!editor.Accept()) {
            return false;
        }
        reader = std::thread([this] {
            std::string payload;
            while (editor.ReadFrame(payload)) {
                if (payload.size() < plat::EditorLink::NAME_FIELD_SIZE) {
                    continue;
                }
                EditorMessage message;
                message.name = payload.substr(0, plat::EditorLink::NAME_FIELD_SIZE).c_str();
                message.data = payload.substr(plat::EditorLink::NAME_FIELD_SIZE);
                std::lock_guard<std::mutex> hold(mutex);
                messages.push_back(std::move(message));
            }
        });
        return true;
    }
    void Stop() {
        editor.CloseClient();
        if (reader.joinable()) {
            reader.join();
        }
    }
    bool SendLine(const std::string& line) { return editor.Write(Frame(line)); }

    // Pumps until a message of that name arrived after the first `from` messages; its index or -1.
    int WaitFor(const std::string& name, size_t from) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> hold(mutex);
                for (size_t i = from; i < messages.size(); ++i) {
                    if (messages[i].name == name) {
                        return static_cast<int>(i);
                    }
                }
            }
            plat::Message message;
            plat::PeekMessage(message);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }
    size_t Count() {
        std::lock_guard<std::mutex> hold(mutex);
        return messages.size();
    }
    // The messages from `from` on, the engine's log lines left out.
    std::vector<EditorMessage> Since(size_t from, size_t to) {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<EditorMessage> out;
        for (size_t i = from; i < to && i < messages.size(); ++i) {
            if (messages[i].name != "consoleoutput") {
                out.push_back(messages[i]);
            }
        }
        return out;
    }

private:
    TestEditor editor;
    std::thread reader;
    std::mutex mutex;
    std::vector<EditorMessage> messages;
};
