#pragma once

// The faces text is drawn with. A family list as sheets and settings name it ("Arial", "'Times New Roman',
// serif") is matched through fontconfig, so a family the machine lacks gets its metric-compatible stand-in
// (Arial gets Liberation Sans, Georgia a serif face) and anything else the default sans-serif face. A
// library loads each face once per file and keeps it while the library lives: the program's run makes one
// and hands it to whoever makes texts.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qzr::engine {

class FontFace;

struct FontRequest {
    // One family or a comma-separated list, first choice first; quotes around names are dropped.
    std::string family;
    bool bold = false;
    bool italic = false;
};

// The file fontconfig chose for a request.
struct FontMatch {
    std::string file;
    int index = 0;
    // The family of the chosen face, as the file names it.
    std::string family;
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The families of a list, trimmed and unquoted, empty entries left out.
    static std::vector<std::string> SplitFamilies(std::string_view list);
    // A NotSupportedError when fontconfig finds no face at all (a machine without fonts).
    static FontMatch Match(const FontRequest& request);
    // The face of the match, loaded on first use; requests that match one file share its face.
    std::shared_ptr<FontFace> Get(const FontRequest& request);

private:
    std::mutex _lock;
    std::unordered_map<std::string, std::shared_ptr<FontFace>> _byRequest;
    std::unordered_map<std::string, std::shared_ptr<FontFace>> _byFile;
};

}  // namespace qzr::engine
