#pragma once

// Writing CSV as RFC 4180 has it: a field that holds the separator, a double quote or a line break is
// enclosed in double quotes with its inner double quotes doubled; records end with CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace qzr::shared {

class CsvWriter {
public:
    explicit CsvWriter(char separator = ',') : _separator(separator) {}

    // A text that a spreadsheet program would run as a formula (it begins with "=", "+", "-" or "@", or
    // with a tab or a carriage return, and is not simply a number) is written with a leading "'", which
    // the programs show as text.
    void SetNeutraliseFormulas(bool value) { _neutraliseFormulas = value; }

    void WriteField(std::string_view field);
    void EndRecord();
    void WriteRecord(const std::vector<std::string>& fields);

    const std::string& Text() const { return _text; }
    std::string TakeText() { return std::move(_text); }

    static bool LooksLikeFormula(std::string_view field);

private:
    std::string _text;
    char _separator;
    bool _neutraliseFormulas = false;
    bool _recordStarted = false;
};

}  // namespace qzr::shared
