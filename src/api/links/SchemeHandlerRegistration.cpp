/*
 * Writes a desktop entry for a program and names it as the link scheme's default in the user's
 * mimeapps.list. Register compares the files on disk with what DesktopEntry and WithDefaultHandler
 * would produce and returns early when they will do. Otherwise it writes the entry first and the
 * list second, so the list does not name an entry that is not there yet. Problems come back as
 * text; an empty optional means success.
 */
#include "api/links/SchemeHandlerRegistration.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace qzr::api {

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Written beside its place and renamed over it: a reader never sees half a file.
std::optional<std::string> WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // The process id keeps two programs that register at the same moment from sharing a temporary
    // file. It lies in the target's folder because a rename works only within one file system.
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // Flushing here brings a full disk to light before the rename, so the old file stays in
        // place. A stream that could not be opened ends here too.
        if (!out.flush()) {
            return "Cannot write " + temporary.string();
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "Cannot write " + file.string() + ": " + error.message();
    }
    return std::nullopt;
}

// Unset, empty and relative values count as none; a relative path would depend on the working
// directory.
std::optional<std::filesystem::path> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value == '/') {
        return std::filesystem::path(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<SchemeHandlerRegistration::Folders> SchemeHandlerRegistration::UserFolders() {
    const auto home = FromEnvironment("HOME");
    const auto data = FromEnvironment("XDG_DATA_HOME");
    const auto config = FromEnvironment("XDG_CONFIG_HOME");
    // HOME is needed just for a folder whose own variable is lacking. This test also guards the
    // uses of *home below.
    if (!home && (!data || !config)) {
        return std::nullopt;
    }
    return Folders{(data ? *data : *home / ".local" / "share") / "applications",
                   config ? *config : *home / ".config"};
}

// Example: a$b%c becomes "a\$b%%c", outer quotes included. The percent sign is doubled because a
// single one starts a field code such as %u.
std::string SchemeHandlerRegistration::QuoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string SchemeHandlerRegistration::DesktopEntry(const std::filesystem::path& program) {
    // The file format escapes backslashes once more in every string value.
    std::string exec;
    for (const char c : QuoteExecArgument(program.string())) {
        exec += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=QZR Viewer links\n"
           "Comment=Hands qzrapi links to the running QZR Viewer\n"
           "Exec=" +
           exec +
           " %u\n"
           "Icon=qzrviewer\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=" +
           std::string(MimeType) + ";\n";
}

// The first line for the scheme inside [Default Applications] is replaced in place, and further
// ones there are dropped. If the section ends without one, the entry goes in before the next
// heading. At the end of the text it is appended, with a heading of its own when the last section
// is another one.
std::string SchemeHandlerRegistration::WithDefaultHandler(std::string_view mimeapps,
                                                          std::string_view desktopFile) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(mimeapps)};
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    const std::string entry = std::string(MimeType) + "=" + std::string(desktopFile) + ";";
    const std::string key = std::string(MimeType) + "=";
    bool inDefaults = false;
    bool placed = false;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.starts_with('[')) {
            if (inDefaults && !placed) {
                out.push_back(entry);
                placed = true;
            }
            inDefaults = line == "[Default Applications]";
        } else if (inDefaults && line.starts_with(key)) {
            if (!placed) {
                out.push_back(entry);
                placed = true;
            }
            continue;
        }
        out.push_back(line);
    }
    if (!placed) {
        if (!inDefaults) {
            out.emplace_back("[Default Applications]");
        }
        out.push_back(entry);
    }
    std::string text;
    for (const std::string& line : out) {
        text += line + "\n";
    }
    return text;
}

std::optional<std::string> SchemeHandlerRegistration::Register(const std::filesystem::path& program,
                                                               const Folders& folders) {
    const std::filesystem::path desktop = folders.Applications / DesktopFileName;
    const std::filesystem::path mimeapps = folders.Config / "mimeapps.list";
    const std::string wanted = DesktopEntry(program);
    const auto present = ReadFile(desktop);
    const std::string list = ReadFile(mimeapps).value_or("");
    const std::string listed = WithDefaultHandler(list, DesktopFileName);
    if (present && list == listed) {
        // Ours already; kept while its program is there (another copy of the viewer registered it).
        const std::size_t exec = present->find("\nExec=\"");
        // The path lies between the opening quote and the quote before %u; 7 is the length of the
        // first searched text, newline included. It is taken as written, without undoing escapes,
        // so an entry with a backslash is not kept on this ground.
        const std::size_t end = exec == std::string::npos ? exec : present->find("\" %u", exec);
        if (*present == wanted ||
            (end != std::string::npos && std::filesystem::exists(present->substr(exec + 7, end - exec - 7)) &&
             present->find('\\') == std::string::npos)) {
            return std::nullopt;
        }
    }
    if (auto problem = WriteFile(desktop, wanted)) {
        return problem;
    }
    if (list != listed) {
        return WriteFile(mimeapps, listed);
    }
    return std::nullopt;
}

}  // namespace qzr::api
