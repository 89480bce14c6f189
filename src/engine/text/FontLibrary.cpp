/*
 * Finds and loads the face for a family list and style. Get looks for the same request first, then
 * has Match choose a font file, and loads that file only if no earlier request led to it. One lock
 * covers both maps and the loading, so threads that ask together receive one face.
 */
#include "engine/text/FontLibrary.h"

#include <fontconfig/fontconfig.h>

#include "base/Errors.h"
#include "engine/text/FontFace.h"

namespace qzr::engine {

namespace {

// The result points into the given text and must not outlive it.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// unique_ptr skips the deleter for null, so a failed match needs no special care.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

std::vector<std::string> FontLibrary::SplitFamilies(std::string_view list) {
    std::vector<std::string> families;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view name = Trim(list.substr(0, comma));
        // Only a matching pair is removed. The length check keeps a lone quote from counting as
        // both ends, which would make size - 2 wrap around.
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') &&
            name.back() == name.front()) {
            // Blanks inside the quotes go too: "' Arial '" gives "Arial".
            name = Trim(name.substr(1, name.size() - 2));
        }
        if (!name.empty()) {
            families.emplace_back(name);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return families;
}

FontMatch FontLibrary::Match(const FontRequest& request) {
    // The outcome is kept for the program's run, so a failed start is not tried again.
    static const bool ready = FcInit() == FcTrue;
    if (!ready) {
        throw base::NotSupportedError("Fonts cannot be looked up: fontconfig did not start.");
    }
    Pattern pattern(FcPatternCreate());
    // The order of adding is the order of preference.
    for (const std::string& family : SplitFamilies(request.family)) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match: the first applies the configuration's rules,
    // such as family aliases, and the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        throw base::NotSupportedError("No font face is installed for '" + request.family + "'.");
    }
    FontMatch found;
    // The string belongs to the matched pattern, so it is copied before that is destroyed.
    found.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index);
    FcChar8* family = nullptr;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
        found.family = reinterpret_cast<const char*>(family);
    }
    return found;
}

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() = default;

std::shared_ptr<FontFace> FontLibrary::Get(const FontRequest& request) {
    // Bold italic Arial gives "Arial|bi", the regular face "Arial|". The list is used as written,
    // so differently spelled lists get their own entries and can still meet in _byFile.
    const std::string key = request.family + (request.bold ? "|b" : "|") + (request.italic ? "i" : "");
    std::lock_guard guard(_lock);
    if (const auto found = _byRequest.find(key); found != _byRequest.end()) {
        return found->second;
    }
    const FontMatch match = Match(request);
    const std::string fileKey = match.file + "#" + std::to_string(match.index);
    auto& face = _byFile[fileKey];
    // The entry is empty when it is new or when an earlier load threw; either way the face is
    // loaded now.
    if (!face) {
        face = std::make_shared<FontFace>(match.file, match.index);
    }
    _byRequest.emplace(key, face);
    return face;
}

}  // namespace qzr::engine
