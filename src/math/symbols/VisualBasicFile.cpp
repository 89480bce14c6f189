/*
 * Turns logical lines into indented Visual Basic text. AddLine trims a line, picks a pair of
 * indentation steps from its leading or whole words and hands it to AddLineL, which catches what
 * WriteLine throws. WriteLine applies the first step, wraps, appends the text and leaves the
 * second step in _printVbOffset for the next line. In project mode AddLine skips all of this and
 * appends the line as given.
 */
#include "math/symbols/VisualBasicFile.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "math/symbols/Base.h"

namespace qzr::math {
namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string Trim(std::string_view text) {
    return std::string(base::Ascii::Trim(text));
}

bool StartsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return text.starts_with(p); });
}

bool IsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

// Splits at every single space, so adjacent spaces yield empty words. The result has at least one
// element even for empty text, which is why WriteLine may read words[0] unchecked.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const auto space = text.find(' ', start);
        words.push_back(text.substr(start, space - start));
        if (space == std::string::npos) {
            return words;
        }
        start = space + 1;
    }
}

}  // namespace

void VisualBasicFile::AddLine(const std::string& line) {
    if (_isProject) {
        _visualBasicCode += line;
        _visualBasicCode += kCrLf;
        return;
    }
    std::string text = Trim(line);
    // Peels off leading attributes one by one, each ending in the continuation mark, so that the
    // declaration behind them is classified by its own first word. Without a closing bracket the
    // text stays whole.
    while (text.starts_with("<")) {
        const auto close = text.find('>');
        if (close == std::string::npos) {
            break;
        }
        AddLineL(0, 0, text.substr(0, close + 1) + " _");
        text = Trim(std::string_view(text).substr(close + 1));
    }
    const std::string_view t = text;
    // An If with its statement after Then on the same line does not end in Then, so it opens no
    // block and falls to the plain case.
    if (t.starts_with("If ") && t.ends_with(" Then")) {
        AddLineL(0, 4, text);
    } else if (t.starts_with("ElseIf ") && t.ends_with(" Then")) {
        AddLineL(-4, 4, text);
    } else if (StartsWithAny(t, {"For ", "Private Type ", "Public Type ", "Public Enum ", "Public Function ",
                                 "Public Sub ", "Public Class ", "Private Sub ", "Private Function ",
                                 "Property ", "Set(", "Sub ", "Public Overrides Function ",
                                 "Public Overrides Sub ", "Protected Overrides Sub ", "Namespace "}) ||
               IsAny(t, {"Try", "Get"})) {
        AddLineL(0, 4, text);
    } else if (IsAny(t, {"End If", "Next", "End Type", "End Enum", "End Function", "End Sub", "End Class",
                         "End Try", "End Get", "End Set", "End Property", "End Namespace"})) {
        AddLineL(-4, 0, text);
    } else if (t == "Else" || StartsWithAny(t, {"Case ", "Catch "})) {
        AddLineL(-4, 4, text);
    } else if (t.starts_with("Select Case ")) {
        // Two levels at once, because each Case steps back 4: from offset 0, Case is written at 4,
        // its body at 8, and End Select takes off 8 to return to 0.
        AddLineL(0, 8, text);
    } else if (t == "End Select") {
        AddLineL(-8, 0, text);
    } else if (t == "BEGIN") {
        AddLineL(0, 2, text);
    } else if (t == "END") {
        AddLineL(-2, 0, text);
    } else if (t.starts_with("#")) {
        // Directives go to the margin and the block's indentation is then restored: at offset 8
        // the steps are -8 and 8.
        AddLineL(-_printVbOffset, _printVbOffset, text);
    } else {
        AddLineL(0, 0, text);
    }
}

void VisualBasicFile::AddLineL(std::int32_t before, std::int32_t after, const std::string& text) {
    try {
        WriteLine(before, after, text);
    } catch (const std::exception& exception) {
        Base::HandleException(exception);
    }
}

void VisualBasicFile::WriteLine(std::int32_t before, std::int32_t after, const std::string& text) {
    std::string numbered;
    if (_debug) {
        const auto words = Words(text);
        if (words[0] == "VERSION") {
            _newVbFile = true;
        } else if (words[0] == "Option") {
            _newVbFile = false;
            RowCounter = 1;
        }
        const bool continuation = text.size() >= 3 && text[text.size() - 3] == '_';
        if (!Trim(text).empty() && !_newVbFile && !continuation) {
            if (text ==
                "Public Sub HandleError(Err As ErrObject, Sender As String, Optional ShowMessageBox As "
                "Boolean = False)") {
                _inType = true;
            } else if (text == "End Sub") {
                _inType = false;
            } else if (!_inType &&
                       !IsAny(words[0], {"Option", "Case", "Dim", "Sub", "Implements", "Function", "Public",
                                         "Private"}) &&
                       !text.starts_with("'") && !(words.size() > 1 && words[1] == "Err.Number")) {
                // RowCounter is the row about to be written. The NextLine statement takes that
                // row, so the increment gives the row of the statement after it: with the counter
                // at 3, the text says 4 and the statement lands on row 4.
                ++RowCounter;
                numbered =
                    std::string(80, ' ') + "NextLine = " + std::to_string(RowCounter) + std::string(kCrLf);
            }
            // Toggled after the numbering test, so the End Type line still counts as inside the
            // type and gets no number.
            if (words.size() > 1 && words[1] == "Type") {
                _inType = !_inType;
            }
        }
    }
    // An unmatched block end cannot push the offset below zero, and the next offset builds on this
    // clamped value.
    const std::int32_t indentation = std::max(0, _printVbOffset + before);
    // Labels stand at the margin, yet the offset carries on as for other lines.
    std::string line =
        text.ends_with(":") ? text : std::string(static_cast<std::size_t>(indentation), ' ') + text;
    line.erase(line.find_last_not_of(" \t\r\n") + 1);
    std::string wrapped;
    while (line.size() > 255) {
        // The break falls at the last space up to index 249, giving at most 250 characters plus
        // the underscore. The remainder keeps that space as its first character, so finding only
        // index 0 means no progress is possible and the line is given up.
        const auto space = line.rfind(' ', 249);
        if (space == std::string::npos || space == 0) {
            throw base::ArgumentError("A code line of " + std::to_string(line.size()) +
                                      " characters has no space to wrap at");
        }
        wrapped += line.substr(0, space + 1) + "_" + std::string(kCrLf) +
                   std::string(static_cast<std::size_t>(indentation + 4), ' ');
        ++RowCounter;
        line = line.substr(space);
    }
    // Appended only after wrapping has succeeded, so a rejected line leaves no partial text
    // behind.
    _visualBasicCode += numbered + wrapped + line + std::string(kCrLf);
    ++RowCounter;
    _printVbOffset = indentation + after;
}

}  // namespace qzr::math
