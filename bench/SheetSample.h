#pragma once

// A P&ID sheet of a given number of elements for the sheet benchmarks.

#include <map>
#include <string>

namespace qzr::benchsupport {

// Pipes with bends, curved signal lines and tags, in groups of ten with a transform, as sheets have them.
inline const std::string& Sheet(int elements) {
    static std::map<int, std::string> sheets;
    auto& text = sheets[elements];
    if (text.empty()) {
        text =
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="841mm" height="594mm" viewBox="0 0 3179 2245">)";
        for (int i = 0; i < elements; ++i) {
            const int x = (i * 37) % 3000;
            const int y = (i * 53) % 2200;
            if (i % 10 == 0) {
                text += i == 0 ? "" : "</g>";
                text += "<g transform=\"translate(" + std::to_string(i % 7) + ",0)\">";
            }
            const std::string id = "Uid=\"" + std::to_string(i) + "\" id=\"e" + std::to_string(i) + "\"";
            switch (i % 3) {
                case 0:
                    text += "<path " + id + " IsPipe=\"1\" d=\"M " + std::to_string(x) + " " +
                            std::to_string(y) + " L " + std::to_string(x + 40) + " " + std::to_string(y) +
                            " L " + std::to_string(x + 40) + " " + std::to_string(y + 30) +
                            "\" style=\"fill:none;stroke:#000000;stroke-width:0.7\"/>";
                    break;
                case 1:
                    text += "<path " + id + " d=\"M " + std::to_string(x) + " " + std::to_string(y) +
                            " c 10 -20 30 20 40 0 s 30 20 40 0\" style=\"fill:none;stroke:#c00000;"
                            "stroke-width:0.35;stroke-dasharray:3,1\"/>";
                    break;
                default:
                    text += "<text " + id + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                            "\" style=\"fill:#000000;font-family:Arial;font-size:8px\">P-" +
                            std::to_string(i) + "</text>";
                    break;
            }
        }
        text += elements > 0 ? "</g></svg>" : "</svg>";
    }
    return text;
}

// The same sheet where every tenth element is a crossing instead: a line drawn in two parts with a gap
// of 6, and the white line over the gap that a crossing leaves.
inline const std::string& SheetWithCrossings(int elements) {
    static std::map<int, std::string> sheets;
    auto& text = sheets[elements];
    if (text.empty()) {
        const std::string& plain = Sheet(elements - elements / 10);
        text = plain.substr(0, plain.size() - std::string("</svg>").size());
        for (int i = 0; i < elements / 10; ++i) {
            const int x = (i * 71) % 3000;
            const int y = (i * 29) % 2200;
            text += "<path d=\"M " + std::to_string(x) + " " + std::to_string(y) +
                    " h 37 m 6 0 h 37\" "
                    "style=\"fill:none;stroke:#000000;stroke-width:0.7\"/>"
                    "<path d=\"M " +
                    std::to_string(x + 40) + " " + std::to_string(y - 8) +
                    " v 16\" "
                    "style=\"fill:none;stroke:#ffffff;stroke-width:3\"/>";
        }
        text += "</svg>";
    }
    return text;
}

}  // namespace qzr::benchsupport
