#pragma once

// Link files: rows that attach named document or web links to the elements matching a condition.
//     url|condition[|name[|#RRGGBB]]      ("?" instead of "|" in a line without "|")

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/types/Color32.h"

namespace qzr::shared {

class IExcelElement;

struct LinkParserLink {
    std::string Name;
    std::string Query;
    std::string Url;
    std::optional<math::types::Color32> Color;
};

struct LinkParserResult {
    std::vector<std::string> Errors;  // one message a malformed line
    std::vector<LinkParserLink> Links;
    int AllLinesCount = 0;
};

class DocumentLinkParser {
public:
    // Blank lines are no lines. Each other line is split at "|" when it holds one, else at "?", empty
    // pieces dropped: 2 pieces are URL and query (the name is the URL), a third is the name and a fourth
    // the colour (left absent when it is no hex colour); any other count is the error
    // "Line '<line>' is not in a valid format.".
    static LinkParserResult ParseLinks(std::string_view text);
    // The active sheet: a header row naming the columns "Url", "Query", "Name" and "Color" (any case;
    // the last two may be missing), then one link a row. Empty rows are no lines; a row without URL or
    // query is the error above, with its cells joined by "|" as the line.
    static LinkParserResult ParseLinks(IExcelElement& workbook);
};

}  // namespace qzr::shared
