#include "shared/spreadsheet/CsvWriter.h"

#include <cctype>

namespace qzr::shared {

namespace {

// A plain decimal number with an optional sign, such as "-12.5" or "+3": no formula.
bool IsNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

}  // namespace

bool CsvWriter::LooksLikeFormula(std::string_view field) {
    if (field.empty()) {
        return false;
    }
    switch (field.front()) {
        case '=':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '+':
        case '-':
            return !IsNumber(field);
        default:
            return false;
    }
}

void CsvWriter::WriteField(std::string_view field) {
    if (_recordStarted) {
        _text += _separator;
    }
    _recordStarted = true;
    const bool neutralise = _neutraliseFormulas && LooksLikeFormula(field);
    bool quote = false;
    for (const char c : field) {
        if (c == _separator || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (quote) {
        _text.push_back('"');
    }
    if (neutralise) {
        _text.push_back('\'');
    }
    for (const char c : field) {
        _text.push_back(c);
        if (quote && c == '"') {
            _text.push_back('"');
        }
    }
    if (quote) {
        _text.push_back('"');
    }
}

void CsvWriter::EndRecord() {
    _text += "\r\n";
    _recordStarted = false;
}

void CsvWriter::WriteRecord(const std::vector<std::string>& fields) {
    for (const auto& field : fields) {
        WriteField(field);
    }
    EndRecord();
}

}  // namespace qzr::shared
