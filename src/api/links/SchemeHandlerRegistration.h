#pragma once

// Makes this program the desktop's handler of "qzrapi:" links for the user who runs it (never for the
// whole system): a desktop entry of its own in the user's applications folder, named in the user's
// mimeapps.list as the scheme's default. The desktop then starts the program with the link, and that
// instance hands it to the running viewer.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::api {

struct SchemeHandlerRegistration {
    static constexpr std::string_view DesktopFileName = "qzrviewer-qzrapi.desktop";
    static constexpr std::string_view MimeType = "x-scheme-handler/qzrapi";

    struct Folders {
        std::filesystem::path Applications;  // $XDG_DATA_HOME/applications
        std::filesystem::path Config;        // $XDG_CONFIG_HOME, where mimeapps.list lives
    };
    // The user's folders after the XDG base directory rules; none without a home.
    static std::optional<Folders> UserFolders();

    // Registers `program` unless the scheme is already handled by an entry of ours whose program exists.
    // The problem, or none.
    static std::optional<std::string> Register(const std::filesystem::path& program, const Folders& folders);

    static std::string DesktopEntry(const std::filesystem::path& program);
    // One argument of an Exec line, quoted after the desktop entry rules.
    static std::string QuoteExecArgument(std::string_view argument);
    // mimeapps.list with the scheme's default handler set to `desktopFile`, everything else kept.
    static std::string WithDefaultHandler(std::string_view mimeapps, std::string_view desktopFile);
};

}  // namespace qzr::api
