/*
 * Prepares an export before anything is drawn: it turns a requested name into the path to write,
 * cuts a measured sheet into equal tiles and makes a display name usable as a file name. The
 * functions keep no state, and of them GetSavePath alone looks at the file system. Input that
 * cannot be used gives an empty optional or a fallback name rather than an exception.
 */
#include "pid/export/SorviPidToPdfInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace qzr::pid {

namespace {

bool EndsWithPdf(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".pdf";
}

}  // namespace

SorviPidToPdfInput::SorviPidToPdfInput(std::string fileName, std::shared_ptr<DrawingElement> drawing,
                                       ResultAction resultAction)
    : FileName(std::move(fileName)),
      Drawing(std::move(drawing)),
      Result(std::move(resultAction)),
      LegacyOutputPath(GetSavePath(FileName).value_or(std::string())) {}

std::optional<std::string> SorviPidToPdfInput::GetSavePath(const std::string& fileName) {
    if (fileName.empty()) {
        return std::nullopt;
    }
    std::string name = fileName;
    std::error_code error;
    // With the error code a missing or unreadable path counts as no folder instead of throwing.
    if (std::filesystem::is_directory(name, error)) {
        name += static_cast<char>(std::filesystem::path::preferred_separator);
        name += "SorviPid";
    }
    // One extension is taken off and one put back, so "x.pdf.pdf" keeps its inner one and
    // "plan.PDF" ends in lower case.
    if (EndsWithPdf(name)) {
        name.resize(name.size() - 4);
    }
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    return name + ".pdf";
}

std::optional<PidExportParameters> PidExportParameters::Calculate(const math::types::Rect& pidSize) {
    PidExportParameters p;
    p.PidHeight = std::trunc(pidSize.height);
    p.PidWidth = std::trunc(pidSize.width);
    // Keeps the measured rectangle with its fractions and origin, while PidWidth and PidHeight are
    // cut to whole units.
    p.PidViewSection = pidSize;
    // Written as negated comparisons so that NaN is refused too. Past this point both block counts
    // are at least 1 and the divisions below are defined.
    if (!(p.PidHeight >= 1.0F) || !(p.PidWidth >= 1.0F)) {
        return std::nullopt;
    }
    // A height of 700 gives 700 / 128 = 5.47, so 6 rows of 116.67, rounded to 117.
    p.AmountOfBlocksY = static_cast<int>(std::ceil(p.PidHeight / MaxBlockSize));
    p.AmountOfBlocksX = static_cast<int>(std::ceil(p.PidWidth / MaxBlockSize));
    // Halves go to the even number, as the default rounding mode does.
    p.BlockHeight = std::nearbyint(p.PidHeight / static_cast<float>(p.AmountOfBlocksY));
    p.BlockWidth = std::nearbyint(p.PidWidth / static_cast<float>(p.AmountOfBlocksX));
    return p;
}

std::string SafeFileName(const std::string& displayName) {
    std::string name;
    name.reserve(displayName.size());
    for (const char c : displayName) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names whole.
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|') {
            name += '_';
        } else {
            name += c;
        }
    }
    // Dots are trimmed at the end only: ".." becomes empty and takes the fallback name, while
    // leading dots stay.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        name.pop_back();
    }
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) {
        return "SorviPid";
    }
    return name;
}

}  // namespace qzr::pid
