/*
 * Builds the label and control files as strings and hands them to one routine that replaces the
 * target file. PrepareContent has no side effects, so the exact text can be checked without a
 * disk; Save adds only the writing. Names and values are cleaned before they enter a label,
 * because braces and line breaks are its syntax.
 */
#include "output/dgn/DrvWriter.h"

#include <filesystem>

#include "base/Ascii.h"
#include "core/text/Format.h"
#include "platform/files/ReplaceFile.h"

namespace qzr::output::dgn {

namespace {

constexpr const char* kLineEnd = "\n";

bool IsBlank(const std::string& value) {
    // An empty value counts as blank too, since the search then finds nothing.
    return value.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// A name or value inside "text{ ... }}" must not end it early or break its lines: line breaks become
// blanks and braces become parentheses.
std::string LabelText(const std::string& text) {
    // Characters are replaced one for one, so a CR LF pair becomes two blanks and the length stays
    // the same.
    std::string out = text;
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        } else if (c == '{') {
            c = '(';
        } else if (c == '}') {
            c = ')';
        }
    }
    return out;
}

bool IsOid(const std::string& name) {
    return base::Ascii::EqualsIgnoreCase(name, "OID");
}

}  // namespace

void SaveText(const std::string& fileName, const std::string& text) {
    platform::ReplaceFileContent(fileName, text);
}

std::string DrvWriter::PrepareContent(const std::vector<LinkageMapping>& mappings) {
    std::string text = kLineEnd;
    text += "pds_file_type{ 2 00}";
    text += kLineEnd;
    for (const LinkageMapping& mapping : mappings) {
        const Linkage& l = mapping.Linkage;
        // Format reads a doubled brace as one literal brace, so this yields "lbl{1 2 3 4 text{"
        // for the linkage 1, 2, 3, 4. A mapping whose attributes are all skipped still gets its
        // block.
        text +=
            core::Format("lbl{{{0} {1} {2} {3} text{{", l.ValueOne, l.ValueTwo, l.ValueThree, l.ValueFour);
        text += kLineEnd;
        for (const auto& [name, value] : mapping.Attributes) {
            if (IsBlank(value) || IsOid(name)) {
                continue;
            }
            text += LabelText(name) + ": " + LabelText(value);
            text += kLineEnd;
        }
        // This string does not pass through Format, so both braces are written: one closes the
        // text, the other the label.
        text += "}}";
        text += kLineEnd;
    }
    return text;
}

void DrvWriter::Save(const std::string& fileName, const std::vector<LinkageMapping>& mappings) {
    SaveText(fileName, PrepareContent(mappings));
}

std::string DriWriter::PrepareContent(const std::string& labelFileName,
                                      const std::vector<std::string>& dgnFileNames) {
    // Directories are dropped from the label and design file names, so the control file refers to
    // them by bare name.
    const std::string label = std::filesystem::path(labelFileName).filename().string();
    std::string text = "DesignReview_Control {";
    text += kLineEnd;
    for (const std::string& name : dgnFileNames) {
        text += "dgn{ name {" + std::filesystem::path(name).filename().string() + "} label{" + label + "} }";
        text += kLineEnd;
    }
    text += "}";
    text += kLineEnd;
    return text;
}

void DriWriter::Save(const std::string& fileName, const std::string& labelFileName,
                     const std::vector<std::string>& dgnFileNames) {
    SaveText(fileName, PrepareContent(labelFileName, dgnFileNames));
}

}  // namespace qzr::output::dgn
