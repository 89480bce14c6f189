#pragma once

// Reads a P&ID sheet or symbol file (an SVG subset with a few attributes of our own) into a Graphic.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pid/vector/Elements.h"
#include "shared/xml/XmlDocument.h"

namespace qzr::pid::Lintava {

class SvgReader {
public:
    using StyleMap = std::map<std::string, std::string, std::less<>>;
    // An element's attributes by local name, in the file's order, with their values as the parsed
    // document holds them (ended by a zero byte), which outlives the element's reading.
    using AttributeList = std::vector<std::pair<std::string_view, const char*>>;
    // An element's attributes: the list, and the ones the reader asks for by a slot of their own.
    struct Attributes;

    // Sheets come from packages and users: the reader refuses files, nesting and element counts beyond
    // these (a FormatError), and never loads a DTD or anything a file refers to.
    static constexpr std::size_t MaxFileBytes = 256u * 1024u * 1024u;
    static constexpr int MaxDepth = 256;
    static constexpr std::size_t MaxElements = 4'000'000;
    // The line segments a sheet may draw in all: path operations (a curve as the segments it is
    // flattened into) and the dashes of dashed lines. Dashes beyond it are drawn as solid lines, with one
    // warning for the sheet; paths beyond it refuse the sheet (a FormatError).
    static constexpr std::size_t MaxSegments = 4'000'000;
    static constexpr std::size_t SegmentsPerCurve = 16;

    // Reads the whole file (UTF-8 unless a byte-order mark says otherwise). Any failure of the table of
    // failures raises, and no graphic is produced.
    SvgReader(std::span<const std::uint8_t> bytes, double pixelsPerInch);
    SvgReader(std::string_view text, double pixelsPerInch);
    ~SvgReader();
    SvgReader(const SvgReader&) = delete;
    SvgReader& operator=(const SvgReader&) = delete;

    double PixelsPerInch;
    std::shared_ptr<Lintava::Graphic> Graphic;

    // Lengths with units: in, cm, mm, pt, pc at PixelsPerInch; px, em, ex as they stand; % as 1/100.
    double ReadNumber(std::string_view text) const;
    Rect ReadRectangle(std::string_view text) const;
    NTransform ReadTransform(std::string_view text) const;
    Color ReadColor(std::string_view text) const;
    const StyleMap& ParseStyle(std::string_view text);
    void ApplyStyle(const StyleMap& map, std::shared_ptr<Pen>& pen, bool& hasPen,
                    std::shared_ptr<Brush>& brush, bool& hasBrush) const;

private:
    struct StyleEntry;
    void Load(std::span<const std::uint8_t> bytes);
    void Read(const shared::XmlNode& root);
    void AddElements(std::vector<std::shared_ptr<Element>>& list, const shared::XmlNode& parent,
                     const std::shared_ptr<Pen>& inheritPen, const std::shared_ptr<Brush>& inheritBrush,
                     int depth);
    void AddElement(std::vector<std::shared_ptr<Element>>& list, const shared::XmlNode& element,
                    const std::shared_ptr<Pen>& inheritPen, const std::shared_ptr<Brush>& inheritBrush,
                    int depth);
    void ReadTextSpans(Text& text, const shared::XmlNode& element) const;
    void ApplyPathStyle(Path& path, const Attributes& attributes, StyleEntry* style) const;
    // The pen and brush of an element's presentation attributes, as ApplyStyle reads a style's.
    void ApplyPresentation(const Attributes& attributes, std::shared_ptr<Pen>& pen, bool& hasPen,
                           std::shared_ptr<Brush>& brush, bool& hasBrush) const;
    // Takes a path's segments from the sheet's budget.
    void TakeSegments(const std::vector<PathOp>& operations);
    static void HandleIds(const shared::XmlNode& element, const Attributes& attributes, Element& target);
    static std::vector<std::uint8_t> ReadImage(std::string_view attribute);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // The pen and brush a style gives an element that has no presentation attributes of its own, and the
    // warning its reading logs.
    struct StyledDrawing {
        std::shared_ptr<Lintava::Pen> Pen;
        bool HasPen = false;
        std::shared_ptr<Lintava::Brush> Brush;
        bool HasBrush = false;
        std::string Warning;
    };
    // What a style text does to a path's drawing, read from its items in order.
    struct DrawingStyle {
        std::optional<Color> Stroke;
        bool NoStroke = false;
        std::optional<float> StrokeWidth;
        std::vector<float> Dashes;
        std::optional<float> DashOffset;
        bool NoFill = false;
        std::optional<Color> Fill;
        std::optional<Lintava::FillRule> Rule;
    };
    // What a style text gives a text element where the element's own attributes say nothing: views
    // into the style's items, the editor's font name without quotes, the font size read, and the
    // colour of its first "fill:" item once read.
    struct TextStyle {
        std::optional<std::string_view> FontFamily;
        std::optional<std::string_view> FontSize;
        std::optional<std::string_view> TextAnchor;
        std::string EditorFont;
        double FontSizeValue = -1.0;
        std::optional<Color> Fill;
    };
    // Styles repeat across a sheet: each distinct text is parsed once, looked up once an element and
    // without a copy, and what each use makes of it is kept beside its items when first made.
    struct StyleEntry {
        StyleMap Map;
        std::optional<StyledDrawing> Alone;
        std::optional<DrawingStyle> Drawing;
        std::optional<TextStyle> Text;
    };
    StyleEntry& StyleOf(std::string_view style) const;
    const StyledDrawing& StyleAlone(StyleEntry& entry);
    const DrawingStyle& ParseDrawingStyle(std::string_view style, StyleEntry& entry) const;
    const TextStyle& TextStyleOf(StyleEntry& entry) const;
    mutable std::unordered_map<std::string, StyleEntry, TextHash, std::equal_to<>> _styles;
    // The styles looked up last: views of the table's keys, which stay where they are.
    struct RecentStyle {
        std::string_view Text;
        StyleEntry* Entry = nullptr;
    };
    mutable std::array<RecentStyle, 4> _recentStyles{};
    mutable std::size_t _nextRecentStyle = 0;
    // One element's attributes per nesting depth, kept from element to element so that reading them
    // allocates nothing once the lists have grown to a sheet's usual sizes.
    std::vector<std::unique_ptr<Attributes>> _attributesByDepth;
    // The element children of the element being read at each depth, kept likewise.
    std::vector<std::unique_ptr<std::vector<shared::XmlNode>>> _childrenByDepth;
    std::size_t _elementCount = 0;
    std::size_t _segmentBudget = MaxSegments;
    bool _dashBudgetWarned = false;
};

}  // namespace qzr::pid::Lintava
