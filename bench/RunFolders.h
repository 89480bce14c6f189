#pragma once

// The folders a benchmark's run writes, removed when it ends, and the folders Qt, its plug-ins and the
// program write for the user (settings, caches, the runtime folder) pointed at a folder of the run's own:
// a benchmark leaves nothing behind in the user's home or in the temporary folder, and the user's own
// settings and caches neither change nor colour its figures. Only the OpenGL driver's shader cache stays
// the user's (see KeepDriverShaderCache).

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace qzr::bench {

// Folders a benchmark writes (its package, its settings, the user folders below), each removed with what
// it holds or, where it is shared with other runs, only when it is empty. A window benchmark ends without
// running the destructors of the window it keeps open, so its main function removes them before it ends;
// other benchmarks remove them when they return from main.
struct FolderToRemove {
    std::filesystem::path Path;
    bool OnlyIfEmpty = false;
};

inline std::vector<FolderToRemove>& FoldersToRemove() {
    static std::vector<FolderToRemove> folders;
    return folders;
}

// The folders with what they hold first, then the shared ones that are empty by then.
inline void RemoveFolders() {
    std::error_code ignored;
    for (const auto& folder : FoldersToRemove()) {
        if (!folder.OnlyIfEmpty) {
            std::filesystem::remove_all(folder.Path, ignored);
        }
    }
    for (const auto& folder : FoldersToRemove()) {
        if (folder.OnlyIfEmpty) {
            std::filesystem::remove(folder.Path, ignored);
        }
    }
    FoldersToRemove().clear();
}

inline void RemoveWhenDone(FolderToRemove folder) {
    // The list is made before the removal is registered, so that it is destroyed only after it ran.
    auto& folders = FoldersToRemove();
    static const bool atExit = std::atexit(RemoveFolders) == 0;
    (void)atExit;
    folders.push_back(std::move(folder));
}

inline void RemoveFoldersWhenDone(std::filesystem::path folder) {
    RemoveWhenDone({std::move(folder), false});
}

// Removed, when empty, after every other folder.
inline void RemoveFolderWhenDoneIfEmpty(std::filesystem::path folder) {
    RemoveWhenDone({std::move(folder), true});
}

// The OpenGL driver's cache of compiled shaders stays where the driver keeps it (the user's cache, as for
// every program that draws): with a cache of its own, each run would compile every shader again in its
// first frames and time that as drawing.
inline void KeepDriverShaderCache() {
    if (std::getenv("MESA_SHADER_CACHE_DIR") != nullptr || std::getenv("MESA_GLSL_CACHE_DIR") != nullptr) {
        return;
    }
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
        cache = xdg;
    } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        cache = std::string(user->pw_dir) + "/.cache";
    } else {
        return;
    }
    // The driver keeps its cache in a folder of its own name inside the one named here.
    ::setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
}

// Called before the application is made; later calls change nothing.
inline void UsePrivateUserFolders() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    std::string root =
        ((error ? std::filesystem::path("/tmp") : temporary) / "qzr_bench_user_XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        std::perror(("no folder of the run's own in " + root).c_str());
        return;
    }
    RemoveFoldersWhenDone(root);
    KeepDriverShaderCache();
    const std::pair<const char*, const char*> folders[] = {{"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_STATE_HOME", "state"},
                                                           {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [variable, name] : folders) {
        const std::string folder = root + "/" + name;
        // The runtime folder is the user's alone, as Qt requires of it.
        if (::mkdir(folder.c_str(), 0700) == 0) {
            ::setenv(variable, folder.c_str(), 1);
        }
    }
}

}  // namespace qzr::bench
