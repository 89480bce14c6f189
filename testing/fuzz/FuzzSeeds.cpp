/*
 * Prepares a fuzz target's surroundings: where its seeds and working files go, how long its inputs
 * may grow and what becomes of its log lines. The seed folder comes from the environment, and a
 * target passes it on to WriteSeed. The scratch folder and the rewritten argument list are kept in
 * function-local statics, so they outlast the call that made them.
 */
#include "testing/fuzz/FuzzSeeds.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/logging/IDebugLogger.h"

namespace qzr::testing {

std::optional<std::filesystem::path> FuzzSeedFolder() {
    const char* folder = std::getenv("QZR_FUZZ_SEEDS");
    // A variable that is set but empty counts as not set.
    if (folder == nullptr || *folder == '\0') {
        return std::nullopt;
    }
    std::filesystem::create_directories(folder);
    return std::filesystem::path(folder);
}

void WriteSeed(const std::filesystem::path& folder, const std::string& name,
               std::span<const std::uint8_t> bytes) {
    // Opening for output truncates, so a seed of the same name from an earlier run is replaced.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeed(const std::filesystem::path& folder, const std::string& name, std::string_view text) {
    std::ofstream(folder / name, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

const std::filesystem::path& ScratchFolder(const std::string& name) {
    // Made once per process: only the first call's name counts, and later calls get the same
    // folder whatever name they pass.
    static const std::filesystem::path folder = [&name] {
        std::error_code ec;
        const std::filesystem::path memory("/dev/shm");
        // Falls back to the temporary folder when /dev/shm is no folder or this user may not write
        // there.
        const auto parent = std::filesystem::is_directory(memory, ec) && ::access(memory.c_str(), W_OK) == 0
                                ? memory
                                : std::filesystem::temp_directory_path();
        auto path = parent / ("qzr-fuzz-" + name + "-" + std::to_string(::getpid()));
        // Process ids are reused, so an earlier run may have left a folder of this name.
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder({}), ignored);
        });
        return path;
    }();
    return folder;
}

void SetMaxInputLength(int* argc, char*** argv, std::size_t bytes) {
    if (argc == nullptr || argv == nullptr) {
        return;
    }
    // A length given on the command line wins, and the arguments then stay untouched.
    for (int i = 1; i < *argc; ++i) {
        if (std::string_view((*argv)[i]).starts_with("-max_len=")) {
            return;
        }
    }
    // libFuzzer keeps the arguments it is given: they live as long as the process.
    static std::vector<std::string> texts;
    static std::vector<char*> arguments;
    texts.assign(*argv, *argv + *argc);
    texts.push_back("-max_len=" + std::to_string(bytes));
    arguments.clear();
    // Pointers are taken only after the last string is in, since growing the vector moves the
    // strings. With 65536 bytes, "target corpus" becomes "target corpus -max_len=65536" and argc
    // goes from 2 to 3.
    for (std::string& text : texts) {
        arguments.push_back(text.data());
    }
    // argv ends in a null pointer that argc does not count.
    arguments.push_back(nullptr);
    *argc = static_cast<int>(texts.size());
    *argv = arguments.data();
}

void DropLogLines() {
    struct Dropping final : core::IDebugLogger {
        void Write(core::LogLevel, std::string_view) override {}
    };
    core::SetLogger(std::make_shared<Dropping>());
}

}  // namespace qzr::testing
