/*
 * Reads a list of document links from plain text or from a workbook into a LinkParserResult. Both
 * ways count each entry that is not blank and turn it into either a link or an error message, so
 * one bad entry does not stop the others. A link needs a URL and a query; a missing name is
 * replaced by the URL, and a colour that cannot be read is left unset without an error.
 */
#include "shared/links/DocumentLinkParser.h"

#include <algorithm>

#include "core/text/Utf8.h"
#include "shared/colors/ColorHelper.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/IExcelElement.h"
#include "shared/text/Utils.h"

namespace qzr::shared {

namespace {

// A line a person could have written: UTF-8 without control characters other than tabs.
bool IsText(std::string_view line) {
    return core::Utf8::IsValid(line) && std::none_of(line.begin(), line.end(), [](char c) {
               // Where char is signed, the bytes of non-ASCII letters are negative and would pass
               // for control characters without the cast.
               const auto byte = static_cast<unsigned char>(c);
               return (byte < 0x20 && c != '\t') || byte == 0x7F;
           });
}

}  // namespace

LinkParserResult DocumentLinkParser::ParseLinks(std::string_view text) {
    LinkParserResult result;
    std::size_t number = 0;
    for (const std::string& line : Utils::SplitLines(text)) {
        // Blank lines are numbered too, so a message gives the line's place in the text, while
        // AllLinesCount leaves them out.
        ++number;
        if (core::Utf8::IsBlank(line)) {
            continue;
        }
        ++result.AllLinesCount;
        // Bytes that are no text are not quoted back: the file is most likely no link file at all.
        if (!IsText(line)) {
            result.Errors.push_back("Line " + std::to_string(number) +
                                    " is no text: the file may be damaged.");
            continue;
        }
        // A "|" anywhere wins, so "a?b|c" splits into "a?b" and "c" and the URL keeps its "?".
        // Without one, "a?b" splits into "a" and "b".
        const char separator = line.find('|') != std::string::npos ? '|' : '?';
        std::vector<std::string> pieces;
        for (auto& piece : Utils::Split(line, separator)) {
            // Empty pieces do not count: "a||b" has two.
            if (!piece.empty()) {
                pieces.push_back(std::move(piece));
            }
        }
        // URL and query, then optionally the name and, after it, the colour.
        if (pieces.size() < 2 || pieces.size() > 4) {
            result.Errors.push_back("Line '" + line + "' is not in a valid format.");
            continue;
        }
        LinkParserLink link;
        link.Url = pieces[0];
        link.Query = pieces[1];
        link.Name = pieces.size() >= 3 ? pieces[2] : pieces[0];
        if (pieces.size() == 4) {
            math::types::Color32 color;
            if (ColorHelper::TryGetColorFromHex(pieces[3], color)) {
                link.Color = color;
            }
        }
        result.Links.push_back(std::move(link));
    }
    return result;
}

LinkParserResult DocumentLinkParser::ParseLinks(IExcelElement& workbook) {
    LinkParserResult result;
    const ExcelHelper helper(workbook);
    const std::int32_t urlColumn = helper.GetColumnIndex("Url");
    const std::int32_t queryColumn = helper.GetColumnIndex("Query");
    const std::int32_t nameColumn = helper.GetColumnIndex("Name");
    const std::int32_t colorColumn = helper.GetColumnIndex("Color");
    const std::int32_t rows = workbook.CellRangeRows();
    const auto cell = [&](std::int32_t row, std::int32_t column) -> std::string {
        // A negative column stands for a heading that was not found and reads as empty. Without a
        // URL or query column, every row visited therefore ends as an error.
        return column < 0 ? std::string() : workbook.GetValue(row, column).value_or(std::string());
    };
    // Only the rows that hold values: a sheet reaching down to its last row costs what it holds.
    for (std::int32_t row = workbook.NextRowWithValue(1); row < rows;
         row = workbook.NextRowWithValue(row + 1)) {
        ++result.AllLinesCount;
        LinkParserLink link;
        link.Url = cell(row, urlColumn);
        link.Query = cell(row, queryColumn);
        if (link.Url.empty() || link.Query.empty()) {
            // The row's own cells: a far header cell would otherwise make every such line that wide.
            std::string line;
            const std::int32_t columns = workbook.RowColumns(row);
            for (std::int32_t column = 0; column < columns; ++column) {
                // Joined with "|", so that the message shows the row as a line of the text form.
                line += (column == 0 ? "" : "|") + cell(row, column);
            }
            result.Errors.push_back("Line '" + line + "' is not in a valid format.");
            continue;
        }
        link.Name = cell(row, nameColumn);
        if (link.Name.empty()) {
            link.Name = link.Url;
        }
        math::types::Color32 color;
        if (colorColumn >= 0 && ColorHelper::TryGetColorFromHex(cell(row, colorColumn), color)) {
            link.Color = color;
        }
        result.Links.push_back(std::move(link));
    }
    return result;
}

}  // namespace qzr::shared
