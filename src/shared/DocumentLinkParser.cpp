#include "shared/DocumentLinkParser.h"

#include "core/Utf8.h"
#include "shared/ColorHelper.h"
#include "shared/Utils.h"

namespace qzr::shared {

LinkParserResult DocumentLinkParser::ParseLinks(std::string_view text) {
    LinkParserResult result;
    for (const std::string& line : Utils::SplitLines(text)) {
        if (core::Utf8::IsBlank(line)) {
            continue;
        }
        ++result.AllLinesCount;
        const char separator = line.find('|') != std::string::npos ? '|' : '?';
        std::vector<std::string> pieces;
        for (auto& piece : Utils::Split(line, separator)) {
            if (!piece.empty()) {
                pieces.push_back(std::move(piece));
            }
        }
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

}  // namespace qzr::shared
