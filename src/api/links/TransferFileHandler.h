#pragma once

// The command file: other programs append JSON command messages to "CommandTransfer.txt", one a line, in
// the user's private folder of the viewer; a watcher thread (inotify) reads each new complete line once,
// and the lines run like links: only commands that show and read, only for the loaded model (or none
// named). Lines that were there before the viewer started, or that it has read, never run again; the file
// may be emptied or replaced at any time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "api/links/CommandFileLines.h"

namespace qzr::api {

struct ApiEventAgs;

class TransferFileHandler {
public:
    static constexpr std::string_view COMMAND_FILE_NAME = "CommandTransfer.txt";
    // Longer lines are no message: they are skipped.
    static constexpr std::size_t MaxLineBytes = 16 * 1024 * 1024;

    // Called on the watcher thread with each accepted line's batch (its results are discarded).
    using MessageHandler = std::function<void(const ApiEventAgs&)>;

    // Watches `folder`, which must be a folder of this user's alone. The handler decides on the model a
    // batch names (on the main thread: the loaded model is no business of the watcher's).
    TransferFileHandler(std::filesystem::path folder, MessageHandler onApiMessage);
    ~TransferFileHandler();
    TransferFileHandler(const TransferFileHandler&) = delete;
    TransferFileHandler& operator=(const TransferFileHandler&) = delete;

    const std::filesystem::path& TransferFile() const { return _transferFile; }
    // True while the watcher runs.
    bool Watching() const { return _watching; }

    // Reads the lines added since the last call and hands on those that may run. Called by the watcher.
    void ChangesFound();

private:
    void Watch();

    std::filesystem::path _folder;
    std::filesystem::path _transferFile;
    MessageHandler _onApiMessage;
    std::uint64_t _inode = 0;
    std::uint64_t _offset = 0;
    CommandFileLines _lines{MaxLineBytes};
    int _inotify = -1;
    int _stop = -1;
    bool _watching = false;
    std::thread _thread;
};

}  // namespace qzr::api
