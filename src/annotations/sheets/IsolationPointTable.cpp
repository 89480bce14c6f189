#include <algorithm>
#include <string_view>

#include "annotations/sheets/IsolationPoints.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "shared/crypto/Digests.h"

// The isolation points' keys, colour names and the table of their values as the container holds it.

namespace qzr::annotations {

using math::types::Color;

namespace {

bool NeedsQuotes(std::string_view field) {
    return field.find_first_of(";\"\r\n") != std::string_view::npos;
}

std::string Field(std::string_view field) {
    if (!NeedsQuotes(field)) {
        return std::string(field);
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// The records of the text: fields split at ";", lines ended by LF, CRLF or CR; a field that starts with a
// quote runs to its closing quote (a doubled quote stands for one) and may hold separators and breaks.
// A quote that is never closed would take the rest of the file into one field: it is read as a
// character instead, and the reading goes on from there (the text after it holds no single quote, so
// this happens once).
std::vector<std::vector<std::string>> SplitRecords(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    std::size_t line = 1;
    // Where the open quote stands, and what was read before it.
    struct Opening {
        std::size_t At = 0;
        std::size_t Line = 0;
        std::size_t Records = 0;
        std::vector<std::string> Record;
        std::string Field;
    } opening;
    const auto endRecord = [&] {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
        record.clear();
        field.clear();
        fieldStarted = false;
    };
    std::size_t i = 0;
    bool literalQuoteAt = false;
    bool retried = false;
    for (;;) {
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) {
                ++line;
            }
            if (quoted) {
                if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    field += c;
                }
                continue;
            }
            if (c == '"' && !fieldStarted && !literalQuoteAt) {
                quoted = true;
                fieldStarted = true;
                opening = Opening{i, line, records.size(), record, field};
            } else if (c == ';') {
                record.push_back(std::move(field));
                field.clear();
                fieldStarted = false;
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                }
                endRecord();
            } else {
                field += c;
                fieldStarted = true;
            }
            literalQuoteAt = false;
        }
        if (!quoted || retried) {
            break;
        }
        retried = true;
        core::Logger().LogWarning("Line " + std::to_string(opening.Line) +
                                  " of the isolation-point table opens a quote that is never closed: it is "
                                  "read as a character");
        records.resize(opening.Records);
        record = std::move(opening.Record);
        field = std::move(opening.Field);
        fieldStarted = false;
        quoted = false;
        line = opening.Line;
        i = opening.At;
        literalQuoteAt = true;
    }
    if (fieldStarted || !field.empty() || !record.empty()) {
        endRecord();
    }
    return records;
}
}  // namespace

std::string IsolationPointHelper::BuildKey(std::string_view spid, std::string_view type,
                                           std::string_view method) {
    std::string text;
    text.reserve(spid.size() + type.size() + method.size() + 2);
    // One byte a character: a UTF-8 sequence is one character, written as "?".
    const auto append = [&](std::string_view part) {
        for (std::size_t i = 0; i < part.size(); ++i) {
            const auto byte = static_cast<unsigned char>(part[i]);
            if (byte < 0x80) {
                text += static_cast<char>(byte);
            } else if ((byte & 0xC0) != 0x80) {
                // A lead byte; its continuation bytes follow and are skipped. A character outside the
                // basic plane is one "?" as well.
                text += '?';
            }
        }
    };
    append(spid);
    text += ';';
    append(type);
    text += ';';
    append(method);
    const auto digest = shared::Md5(text);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string key;
    for (const std::uint8_t byte : digest) {
        key += Hex[byte >> 4U];
        key += Hex[byte & 0x0FU];
    }
    return key;
}

std::string IsolationPointHelper::BuildKey(const std::map<std::string, std::string>& attributes) {
    const auto value = [&](const char* name) {
        const auto it = attributes.find(name);
        return it == attributes.end() ? std::string() : it->second;
    };
    return value(_point_Type) + _csvSeperator + value(_point_Method);
}

std::string IsolationPointHelper::GetNameFromColor(const Color& color) {
    const auto same = [&](const Color& other) {
        const double dr = color.r - other.r;
        const double dg = color.g - other.g;
        const double db = color.b - other.b;
        const double da = color.a - other.a;
        return dr * dr + dg * dg + db * db + da * da < 1e-10;
    };
    if (same(Color(1, 0, 0, 1))) {
        return "red";
    }
    if (same(Color(0, 1, 0, 1))) {
        return "green";
    }
    if (same(Color(0, 0, 1, 1))) {
        return "blue";
    }
    return "";
}

Color IsolationPointHelper::GetColorFromName(std::string_view name) {
    if (base::Ascii::EqualsIgnoreCase(name, "red")) {
        return {1, 0, 0, 1};
    }
    if (base::Ascii::EqualsIgnoreCase(name, "green")) {
        return {0, 1, 0, 1};
    }
    if (base::Ascii::EqualsIgnoreCase(name, "blue")) {
        return {0, 0, 1, 1};
    }
    return {0, 0, 0, 1};
}

std::string IsolationPointHelper::UidText(const core::Guid& uid) {
    return base::Ascii::Upper(uid.ToString("N"));
}

std::string IsolationPointHelper::WriteTable(const std::vector<std::string>& pointAttributes,
                                             const std::vector<IsolationPointRecord>& records) {
    std::string table = "UID;Text;SP_ID";
    for (const auto& name : pointAttributes) {
        table += _csvSeperator + Field(name);
    }
    table += ";Color;SketchItem\n";
    for (const auto& record : records) {
        table +=
            UidText(record.Uid) + _csvSeperator + Field(record.Text) + _csvSeperator + UidText(record.SpId);
        for (std::size_t i = 0; i < pointAttributes.size(); ++i) {
            table += _csvSeperator + Field(i < record.Values.size() ? record.Values[i] : std::string());
        }
        table += _csvSeperator + record.Color + _csvSeperator + (record.SketchItem ? "true" : "false") + "\n";
    }
    return table;
}

IsolationPointTable IsolationPointHelper::ReadTable(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    IsolationPointTable table;
    const auto records = SplitRecords(text);
    if (records.empty()) {
        return table;
    }
    table.Columns = records.front();
    // The first column that is named again later, found through the place of each name's first use.
    std::unordered_map<std::string_view, std::size_t> firstPlace;
    std::size_t twice = table.Columns.size();
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const auto [first, added] = firstPlace.try_emplace(table.Columns[i], i);
        if (!added) {
            twice = std::min(twice, first->second);
        }
    }
    if (twice < table.Columns.size()) {
        throw base::FormatError("The isolation-point table names the column " + table.Columns[twice] +
                                " twice");
    }
    for (std::size_t line = 1; line < records.size(); ++line) {
        const auto& fields = records[line];
        const std::string key = std::to_string(line - 1);
        if (fields.size() != table.Columns.size()) {
            if (!(fields.size() == 1 && fields.front().empty())) {
                core::Logger().LogWarning("Line " + std::to_string(line + 1) +
                                          " of the isolation-point table has " +
                                          std::to_string(fields.size()) + " fields, the header " +
                                          std::to_string(table.Columns.size()) + ": skipped");
            }
            // An empty line is a row without fields: it names no point.
            table.Rows.emplace_back(key, IsolationPointRow{});
            continue;
        }
        IsolationPointRow row;
        for (std::size_t column = 1; column < fields.size(); ++column) {
            row[table.Columns[column]] = fields[column];
        }
        table.Rows.emplace_back(key, std::move(row));
    }
    return table;
}

}  // namespace qzr::annotations
