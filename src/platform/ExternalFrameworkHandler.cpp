#include "platform/ExternalFrameworkHandler.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "platform/ExternalFrameworkNative.h"

namespace qzr::platform {

namespace {

struct Library {
    void* handle = nullptr;
    ExternalFrameworkInitializeFunction initialize = nullptr;
    ExternalFrameworkSendMessageFunction sendMessage = nullptr;

    void Close() {
        if (handle != nullptr) {
            dlclose(handle);
        }
        *this = Library{};
    }
};

struct State {
    std::recursive_mutex mutex;
    ExternalFrameworkHandler::Options options;
    Library library;
    bool available = false;
};

State& GetState() {
    static State state;
    return state;
}

// The reply handler of the call running on this thread; the C callbacks carry no context of their own.
thread_local const std::function<void(std::span<const std::uint8_t>)>* tCurrentResultAction = nullptr;

bool OnResult(const std::uint8_t* data, std::int32_t length) {
    if (tCurrentResultAction == nullptr || length < 0 || (data == nullptr && length > 0)) {
        return false;
    }
    try {
        (*tCurrentResultAction)(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
        return true;
    } catch (const std::exception& e) {
        core::Logger().LogError(e.what());
        return false;
    }
}

void OnError(const char16_t* text, std::int32_t length) {
    std::string message;
    if (text != nullptr && length > 0) {
        message = core::Utf8::FromUtf16(std::u16string_view(text, static_cast<std::size_t>(length)));
    }
    core::Logger().LogError("ExternalFramework error: \n" + message);
}

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path InstallationFolder(const ExternalFrameworkHandler::Options& options) {
    return options.installationFolder.empty() ? ExecutableFolder() : options.installationFolder;
}

std::filesystem::path ResolveLibraryFile(const ExternalFrameworkHandler::Options& options) {
    if (options.libraryPath) {
        if (!options.libraryPath->is_absolute()) {
            core::Logger().LogError("ExternalFramework: the library path must be absolute, ignored: " +
                                    options.libraryPath->string());
            return {};
        }
        return *options.libraryPath;
    }
    const auto folder = InstallationFolder(options);
    if (folder.empty() || !folder.is_absolute()) {
        return {};
    }
    return folder / ("lib" + std::string(ExternalFrameworkHandler::LibraryName) + ".so");
}

// Sends one block through the loaded library; the caller holds the state lock.
bool Send(const Library& library, std::span<const std::uint8_t> message,
          const std::function<void(std::span<const std::uint8_t>)>& resultAction) {
    // The library reads the message from its own copy, which lives until the call is over whatever
    // happens.
    const std::vector<std::uint8_t> buffer(message.begin(), message.end());
    const auto* previous = tCurrentResultAction;
    tCurrentResultAction = &resultAction;
    struct Restore {
        const std::function<void(std::span<const std::uint8_t>)>* previous;
        ~Restore() { tCurrentResultAction = previous; }
    } restore{previous};
    return library.sendMessage(buffer.data(), static_cast<std::int32_t>(buffer.size()), &OnResult, &OnError);
}

}  // namespace

void ExternalFrameworkHandler::Configure(Options options) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.library.Close();
    state.available = false;
    state.options = std::move(options);
}

std::filesystem::path ExternalFrameworkHandler::LibraryFile() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return ResolveLibraryFile(state.options);
}

bool ExternalFrameworkHandler::Initialize() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    auto& logger = core::Logger();
    logger.Log("Initializing ExternalFramework...");

    if (state.library.handle == nullptr) {
        const auto file = ResolveLibraryFile(state.options);
        if (file.empty()) {
            return false;
        }
        // An absolute path: the dynamic loader does not search for it anywhere else.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* reason = dlerror();
            logger.LogWarning("ExternalFramework: cannot load " + file.string() + ": " +
                              (reason ? reason : ""));
            return false;
        }
        Library library;
        library.handle = handle;
        library.initialize =
            reinterpret_cast<ExternalFrameworkInitializeFunction>(dlsym(handle, "Initialize"));
        library.sendMessage =
            reinterpret_cast<ExternalFrameworkSendMessageFunction>(dlsym(handle, "SendMessage"));
        if (library.initialize == nullptr || library.sendMessage == nullptr) {
            logger.LogWarning("ExternalFramework: " + file.string() + " lacks Initialize or SendMessage");
            library.Close();
            return false;
        }
        state.library = library;
    }

    const auto dataFolder = state.options.applicationDataFolder.empty() ? InstallationFolder(state.options)
                                                                        : state.options.applicationDataFolder;
    const std::string searchPath = (dataFolder / ".." / ".." / "ExternalFramework").string();
    logger.Log("ExternalFramework searchPath: " + searchPath);
    const std::u16string utf16 = core::Utf8::ToUtf16(searchPath);
    state.library.initialize(reinterpret_cast<const std::uint8_t*>(utf16.data()),
                             static_cast<std::int32_t>(utf16.size() * sizeof(char16_t)));
    logger.Log("Initializing ExternalFramework done.");
    return true;
}

bool ExternalFrameworkHandler::IsAvailable() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.available;
}

bool ExternalFrameworkHandler::TestAvailability() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    core::Logger().Log("ExternalFramework: Send test message...");
    bool available = false;
    try {
        if (state.library.sendMessage == nullptr || !state.options.codec) {
            throw base::InvalidOperationError("ExternalFramework is not initialized.");
        }
        const auto& codec = *state.options.codec;
        const auto message = codec.EncodeTestMessage();
        const std::function<void(std::span<const std::uint8_t>)> onReply =
            [&](std::span<const std::uint8_t> reply) {
                available = codec.DecodeTestResult(reply).value_or(false);
            };
        if (!Send(state.library, message, onReply)) {
            throw base::Error("Error while processing a ExternalFramework message of type TestMessage");
        }
    } catch (const std::exception& e) {
        core::Logger().LogError(e.what());
        available = false;
    }
    state.available = available;
    return available;
}

void ExternalFrameworkHandler::HandleMessage(
    std::string_view typeName, std::span<const std::uint8_t> message,
    const std::function<void(std::span<const std::uint8_t>)>& resultAction) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!state.available || state.library.sendMessage == nullptr) {
        throw base::NotSupportedError("ExternalFramework is not available on this platform.");
    }
    if (!Send(state.library, message, resultAction)) {
        throw base::Error("Error while processing a ExternalFramework message of type " +
                          std::string(typeName));
    }
}

}  // namespace qzr::platform
