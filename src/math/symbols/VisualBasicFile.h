#pragma once

// A writer of Visual Basic source text that keeps the indentation of blocks and, in debug mode, numbers
// the executable lines. The text is only ever kept as text: nothing here compiles or runs it.

#include <cstdint>
#include <string>

namespace qzr::math {

class VisualBasicFile {
public:
    // isProject: lines are written as they come. debug: executable lines get line numbers.
    explicit VisualBasicFile(bool isProject = false, bool debug = false)
        : _isProject(isProject), _debug(debug) {}

    // One logical line; block words indent what follows (If ... Then, For, Sub, Select Case, ...), their
    // ends step back. Attributes in angle brackets at the start stand on lines of their own.
    void AddLine(const std::string& text);
    // One line with explicit indentation changes before and after it. A line that cannot be wrapped
    // below 255 characters is logged and not written.
    void AddLineL(std::int32_t before, std::int32_t after, const std::string& text);

    // The text written so far; every line ends with CR LF.
    const std::string& Code() const { return _visualBasicCode; }
    std::int32_t RowCounter = 0;
    std::int32_t Version() const { return _version; }

private:
    void WriteLine(std::int32_t before, std::int32_t after, const std::string& text);

    std::string _visualBasicCode;
    std::int32_t _printVbOffset = 0;
    bool _isProject = false;
    bool _debug = false;
    bool _newVbFile = false;
    bool _inType = false;
    std::int32_t _version = 1998;
};

}  // namespace qzr::math
