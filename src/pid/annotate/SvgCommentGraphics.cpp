/*
 * Turns a comment shape into SVG elements and SVG elements into text, keeping no state between
 * calls. SvgCommentToSvgElements splits the text with SvgCommentLines, uses SvgCommentTextBox to
 * centre an isolation point's text, and returns the elements in paint order. WriteSvgDocument
 * wraps such elements, passing each through WriteSvgElement and SvgEscape, so values stay
 * unescaped until that last step. The svgHeight that flips y has to equal the height given to the
 * document, or the drawing is shifted vertically.
 */
#include "pid/annotate/SvgCommentGraphics.h"

#include <algorithm>
#include <cmath>

#include "pid/sketch/SketchDescriptors.h"

namespace qzr::pid::annotate {

using math::types::Rect;
using math::types::Vector2;
using sketch::BaseSketchItem;
using sketch::SvgElement;

namespace {

// Narrow faces run about half an em a character; lines are 1.2 em apart.
constexpr float kAdvance = 0.5F;

std::string Number(double value) {
    return BaseSketchItem::DoubleToString(value);
}

// Counts the bytes that are not of the form 10xxxxxx, which UTF-8 uses for continuation bytes: a
// two-byte letter such as é (C3 A9) counts once.
std::size_t Utf8Length(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Characters XML 1.0 cannot hold at all are left out.
bool Allowed(unsigned char c) {
    return c >= 0x20 || c == '\t' || c == '\n' || c == '\r';
}

std::string ColourStyle(const math::types::Color& colour) {
    return sketch::ColorToHex(colour, false);
}

}  // namespace

double SvgCommentFontSize(float width, float height) {
    double quotient = std::min(width, height);
    // Written as a negation so that a NaN quotient returns 1 as well. An infinite one leaves here
    // too, since division would not bring it down.
    if (!(quotient > 10.0) || !std::isfinite(quotient)) {
        return 1.0;
    }
    int exponent = 1;
    quotient /= 10.0;
    // The divisors compound: 500 becomes 50, then 50 / 100 = 0.5 with exponent 2, giving 3. A side
    // of 100 becomes exactly 10, skips the loop and gives 2.
    while (quotient > 10.0) {
        ++exponent;
        quotient /= std::pow(10.0, exponent);
    }
    return exponent + 1.0;
}

std::vector<std::string> SvgCommentLines(const std::string& text) {
    // Starting with one line keeps back() valid and makes an empty text one empty line; a break at
    // the very end likewise leaves an empty last line.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            lines.emplace_back();
        } else if (text[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(text[i]);
        }
    }
    return lines;
}

Rect SvgCommentTextBox(const SvgCommentShape& comment) {
    const std::vector<std::string> lines = SvgCommentLines(comment.Text);
    // At least one character, so an empty text still has a box half an em wide.
    std::size_t longest = 1;
    for (const std::string& line : lines) {
        longest = std::max(longest, Utf8Length(line));
    }
    const float width = static_cast<float>(longest) * kAdvance * comment.FontSize;
    const float height = static_cast<float>(lines.size()) * SvgCommentLineHeight * comment.FontSize;
    // The position is the baseline the sheet draws the text on: the letters stand above it, their
    // descenders a quarter em below.
    return Rect(comment.Position.x, comment.Position.y - 0.25F * comment.FontSize, width, height);
}

std::vector<SvgElement> SvgCommentToSvgElements(const SvgCommentShape& comment, float svgHeight) {
    std::vector<SvgElement> out;
    const std::string colour = ColourStyle(comment.Color);
    const std::vector<Vector2>& leader = comment.LeaderLine;
    // SVG paints in document order: the leader line goes first so that the circle's white fill
    // hides any part of it inside, and the text goes last to stay on top.
    if (comment.LineVisible && leader.size() >= 2) {
        SvgElement path;
        path.Name = "path";
        path.Attributes.emplace_back("id", "leader" + comment.Id);
        path.Attributes.emplace_back("style", "fill:none;stroke:" + colour + ";stroke-width:" +
                                                  Number(comment.FontSize / 10.0) + ";stroke-opacity:1");
        path.Attributes.emplace_back("d", BaseSketchItem::CreateSvgPathMove(leader, svgHeight, true));
        out.push_back(std::move(path));
    }
    Vector2 textOrigin = comment.Position;
    if (comment.IsIsolationPoint) {
        SvgElement circle;
        circle.Name = "circle";
        circle.Attributes.emplace_back("id", "isolation" + comment.Id);
        circle.Attributes.emplace_back("cx", Number(comment.Position.x));
        circle.Attributes.emplace_back("cy", Number(svgHeight - comment.Position.y));
        circle.Attributes.emplace_back("r", Number(SvgCommentIsolationCircleRadius));
        circle.Attributes.emplace_back("style", "fill:#FFFFFF;stroke:" + colour + ";stroke-width:1");
        out.push_back(std::move(circle));
        // Centred in the circle.
        const Rect box = SvgCommentTextBox(comment);
        // For "7" at font size 10 the box is 5 x 12, so a position of (100, 80) starts the text at
        // (97.5, 86).
        textOrigin = Vector2(comment.Position.x - box.width / 2.0F, comment.Position.y + box.height / 2.0F);
    }
    const std::vector<std::string> lines = SvgCommentLines(comment.Text);
    // One text element a line; the first baseline one em below the top.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SvgElement text;
        text.Name = "text";
        text.Attributes.emplace_back("id", "comment" + comment.Id + (i == 0 ? "" : "_" + std::to_string(i)));
        text.Attributes.emplace_back("x", Number(textOrigin.x));
        // With svgHeight 100, an origin at y 80 and font size 10, the baselines fall at 30, 42, 54
        // and so on.
        text.Attributes.emplace_back(
            "y", Number(svgHeight - textOrigin.y +
                        comment.FontSize * (1.0F + SvgCommentLineHeight * static_cast<float>(i))));
        text.Attributes.emplace_back("style", "font-family:'" + std::string(SvgCommentFontFamily) +
                                                  "';font-size:" + Number(comment.FontSize) +
                                                  "px;fill:" + colour);
        text.Text = lines[i];
        out.push_back(std::move(text));
    }
    return out;
}

// Works in one pass, so the ampersands it inserts are not escaped again, but escaping a text twice
// changes it. Quotes are replaced because attribute values go through here too.
std::string SvgEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // The cast matters where char is signed: bytes from 0x80 up would be negative and
                // UTF-8 letters would be dropped.
                if (Allowed(static_cast<unsigned char>(c))) {
                    out.push_back(c);
                }
        }
    }
    return out;
}

std::string WriteSvgElement(const SvgElement& element) {
    std::string out = "<" + element.Name;
    for (const auto& [key, value] : element.Attributes) {
        out += " " + key + "=\"" + SvgEscape(value) + "\"";
    }
    if (element.Text.empty()) {
        return out + "/>";
    }
    return out + ">" + SvgEscape(element.Text) + "</" + element.Name + ">";
}

std::string WriteSvgDocument(float width, float height, const std::vector<SvgElement>& elements) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
        Number(height) + "\">\n";
    for (const SvgElement& element : elements) {
        out += WriteSvgElement(element) + "\n";
    }
    return out + "</svg>\n";
}

}  // namespace qzr::pid::annotate
