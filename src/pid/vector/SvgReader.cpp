#include "pid/vector/SvgReader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/Errors.h"
#include "core/ids/Guid.h"
#include "core/logging/IDebugLogger.h"
#include "pid/vector/Dash.h"
#include "pid/vector/SvgAttributes.h"
#include "pid/vector/SvgLexer.h"
#include "shared/crypto/Base64.h"
#include "shared/xml/XmlDocument.h"

// The sheet reader's loading and element building: the document is parsed, the root read, and each
// element built from its attributes and style (the styles in SvgStyles.cpp, values in SvgLexer.cpp).

namespace qzr::pid::Lintava {

using namespace svg;

namespace {

// The text of every character-data node below the node, in document order. The walk keeps no stack of
// its own: markup nested however deep inside a span costs no recursion.
std::string ValueOf(const shared::XmlNode& node) {
    std::string value;
    shared::XmlNode at = node.first_child();
    while (at && at != node) {
        if (at.type() == shared::XmlNodeType::PCData || at.type() == shared::XmlNodeType::CData) {
            value += at.value();
        } else if (at.type() == shared::XmlNodeType::Element && at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (at != node && !at.next_sibling()) {
            at = at.parent();
        }
        if (at != node) {
            at = at.next_sibling();
        }
    }
    return value;
}

// A new element as its class initialises it. Every member of the element classes has an initial value
// of its own, so the element's memory is not cleared first, as value-initialisation would do.
template <typename T>
std::shared_ptr<T> NewElement() {
    return std::make_shared_for_overwrite<T>();
}

// A sheet of many elements frees tens of megabytes at once when it goes. With nothing in use above that
// memory, the allocator hands it back to the system, and the next sheet read faults every page of it in
// again, which costs more than the reading itself. So once a sheet is read, while all it uses is in use,
// a block is taken and the one taken after the sheet before is let go: the block lies above what the
// largest recent sheet used, and what sheets free stays in the process for the next one.
void KeepHeapTop() {
    // Too large for the allocator's per-thread caches, too small to be mapped on its own.
    constexpr std::size_t kBlockBytes = 60 * 1024;
    static std::atomic<void*> block{nullptr};
    std::free(block.exchange(std::malloc(kBlockBytes)));
}

}  // namespace

SvgReader::SvgReader(std::span<const std::uint8_t> bytes, double pixelsPerInch)
    : PixelsPerInch(pixelsPerInch) {
    Load(bytes);
}

SvgReader::SvgReader(std::string_view text, double pixelsPerInch) : PixelsPerInch(pixelsPerInch) {
    Load(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SvgReader::~SvgReader() = default;

void SvgReader::Load(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > MaxFileBytes) {
        throw base::FormatError("The sheet file is larger than " + std::to_string(MaxFileBytes) + " bytes");
    }
    shared::XmlDocument document;
    // No DOCTYPE node and no entity expansion beyond the five XML ones: nothing is loaded from elsewhere.
    const shared::XmlParseResult result = document.load_buffer(bytes);
    if (!result) {
        throw base::FormatError(result.description + " at offset " + std::to_string(result.offset));
    }
    const shared::XmlNode root = document.document_element();
    if (!root) {
        throw base::FormatError("The sheet file has no root element");
    }
    Read(root);
    KeepHeapTop();
    // The lists viewed the parsed document, which goes now.
    _attributesByDepth.clear();
    _childrenByDepth.clear();
}

void SvgReader::Read(const shared::XmlNode& root) {
    Attributes attributes;
    CollectAttributes(root, attributes);
    double w = ReadNumber(Get(attributes, "width"));
    double h = ReadNumber(Get(attributes, "height"));
    const bool hasWidth = Has(attributes, "width");
    const bool hasHeight = Has(attributes, "height");
    const bool hasViewBox = Has(attributes, "viewBox") || Has(attributes, "viewPort");
    Rect viewBox(0, 0, w, h);
    if (Has(attributes, "viewBox")) {
        viewBox = ReadRectangle(Get(attributes, "viewBox"));
    } else if (Has(attributes, "viewPort")) {
        viewBox = ReadRectangle(Get(attributes, "viewPort"));
    }
    if (hasWidth && Get(attributes, "width").find('%') != std::string::npos) {
        w *= viewBox.Width;
    }
    if (hasHeight && Get(attributes, "height").find('%') != std::string::npos) {
        h *= viewBox.Height;
    }
    Size size(w, h);
    if (!hasHeight) {
        size = !hasWidth && hasViewBox ? viewBox.Size() : Size{w, 0};
    }
    Graphic = std::make_shared<Lintava::Graphic>(size, viewBox);
    if (Has(attributes, "SymbolOriginX") && Has(attributes, "SymbolOriginY")) {
        Graphic->SymbolOriginX = RequireFloat(Get(attributes, "SymbolOriginX"));
        Graphic->SymbolOriginY = RequireFloat(Get(attributes, "SymbolOriginY"));
    }
    if (Has(attributes, "LeaderX") && Has(attributes, "LeaderY") && Has(attributes, "LeaderVectorX") &&
        Has(attributes, "LeaderVectorY")) {
        Graphic->LeaderX = RequireFloat(Get(attributes, "LeaderX"));
        Graphic->LeaderY = RequireFloat(Get(attributes, "LeaderY"));
        Graphic->LeaderVectorX = RequireFloat(Get(attributes, "LeaderVectorX"));
        Graphic->LeaderVectorY = RequireFloat(Get(attributes, "LeaderVectorY"));
    }
    if (Has(attributes, "DrawingFactor")) {
        Graphic->DrawingFactor = RequireFloat(Get(attributes, "DrawingFactor"));
    }
    Graphic->KeepColor = Get(attributes, "KeepColor") == "1";
    AddElements(Graphic->Children, root, nullptr, Brushes::Black(), 1);
}

void SvgReader::AddElements(std::vector<std::shared_ptr<Element>>& list, const shared::XmlNode& parent,
                            const std::shared_ptr<Pen>& inheritPen,
                            const std::shared_ptr<Brush>& inheritBrush, int depth) {
    if (depth > MaxDepth) {
        throw base::FormatError("The sheet nests its elements deeper than " + std::to_string(MaxDepth));
    }
    // The element children are gathered in one walk, so that the list is sized once and the walk over
    // the document is not made twice.
    while (_childrenByDepth.size() <= static_cast<std::size_t>(depth)) {
        _childrenByDepth.push_back(std::make_unique<std::vector<shared::XmlNode>>());
    }
    std::vector<shared::XmlNode>& children = *_childrenByDepth[static_cast<std::size_t>(depth)];
    children.clear();
    parent.element_children(children);
    list.reserve(list.size() + std::min(children.size(), MaxElements));
    // The parser laid the nodes out one after another in document order, each followed by its
    // attributes, and the walk comes to them long after the parse wrote them: the memory of the next
    // element and what follows it is asked for while this one is read.
    constexpr std::size_t kAhead = 2048;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i + 1 < children.size()) {
            children[i + 1].prefetch(kAhead);
        }
        AddElement(list, children[i], inheritPen, inheritBrush, depth);
    }
}

void SvgReader::AddElement(std::vector<std::shared_ptr<Element>>& list, const shared::XmlNode& node,
                           const std::shared_ptr<Pen>& inheritPen, const std::shared_ptr<Brush>& inheritBrush,
                           int depth) {
    if (++_elementCount > MaxElements) {
        throw base::FormatError("The sheet has more than " + std::to_string(MaxElements) + " elements");
    }
    const std::string_view name = LocalName(node.name());
    while (_attributesByDepth.size() <= static_cast<std::size_t>(depth)) {
        _attributesByDepth.push_back(std::make_unique<Attributes>());
    }
    Attributes& attributes = *_attributesByDepth[static_cast<std::size_t>(depth)];
    CollectAttributes(node, attributes);
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    bool hasPen = false;
    bool hasBrush = false;
    // Most elements draw by their style alone: without presentation attributes there is nothing to read.
    constexpr std::uint32_t kPresentation =
        1u << static_cast<std::size_t>(Key::StrokeWidth) |
        1u << static_cast<std::size_t>(Key::StrokeOpacity) | 1u << static_cast<std::size_t>(Key::Opacity) |
        1u << static_cast<std::size_t>(Key::Stroke) | 1u << static_cast<std::size_t>(Key::FillOpacity) |
        1u << static_cast<std::size_t>(Key::Fill);
    if ((attributes.Present & kPresentation) != 0) {
        ApplyPresentation(attributes, pen, hasPen, brush, hasBrush);
    }
    const std::string_view style = Get(attributes, Key::Style);
    StyleEntry* const styleEntry = IsBlank(style) ? nullptr : &StyleOf(style);
    if (styleEntry != nullptr) {
        if (!pen && !brush && !hasPen && !hasBrush) {
            // No presentation attributes: the style alone decides, as it did for every element before
            // with the same style. Pens and brushes are never changed once read, so they are shared.
            const StyledDrawing& styled = StyleAlone(*styleEntry);
            pen = styled.Pen;
            hasPen = styled.HasPen;
            brush = styled.Brush;
            hasBrush = styled.HasBrush;
            if (!styled.Warning.empty()) {
                core::Logger().LogWarning(styled.Warning);
            }
        } else {
            ApplyStyle(styleEntry->Map, pen, hasPen, brush, hasBrush);
        }
    }
    if (!hasPen) {
        pen = inheritPen;
    }
    if (!hasBrush) {
        brush = inheritBrush;
    }

    std::shared_ptr<Element> element;
    bool idsRead = false;
    if (name == "text") {
        auto text = NewElement<Text>();
        const double x = ReadNumber(Get(attributes, Key::X));
        const double y = ReadNumber(Get(attributes, Key::Y));
        static const TextStyle kNoStyle;
        const TextStyle& textStyle = styleEntry != nullptr ? TextStyleOf(*styleEntry) : kNoStyle;
        const auto attributeOrStyle = [&](Key key, const std::optional<std::string_view>& fromStyle) {
            return Has(attributes, key) ? std::optional<std::string_view>(Get(attributes, key)) : fromStyle;
        };
        Font font;
        std::string family(attributeOrStyle(Key::FontFamily, textStyle.FontFamily).value_or(""));
        std::erase(family, '\'');
        if (!family.empty()) {
            font.Name = std::move(family);
        }
        if (!textStyle.EditorFont.empty()) {
            font.FamilyInkscape = textStyle.EditorFont;
        }
        const double fontSize = Has(attributes, Key::FontSize) ? ReadNumber(Get(attributes, Key::FontSize))
                                                               : textStyle.FontSizeValue;
        if (fontSize >= 0.0) {
            font.Size = fontSize;
        }
        const std::string_view anchor = attributeOrStyle(Key::TextAnchor, textStyle.TextAnchor).value_or("");
        text->Alignment = anchor == "end"      ? TextAlignment::Right
                          : anchor == "middle" ? TextAlignment::Center
                                               : TextAlignment::Left;
        text->Frame = Rect(x, y, std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        text->Font = std::move(font);
        text->SetPen(std::move(pen));
        text->SetBrush(std::move(brush));
        text->Attribute = Get(attributes, Key::Attribute);
        HandleIds(node, attributes, *text);
        idsRead = true;
        ReadTextSpans(*text, node);
        text->Color = Colors::Black;
        if (styleEntry != nullptr) {
            if (!styleEntry->Text->Fill) {
                Color fill = Colors::Black;
                EachPart(style, ';', [&](std::string_view item) {
                    if (!item.starts_with("fill:")) {
                        return true;
                    }
                    fill = ReadColor(item.substr(5));
                    return false;
                });
                styleEntry->Text->Fill = fill;
            }
            text->Color = *styleEntry->Text->Fill;
        }
        element = std::move(text);
    } else if (name == "path") {
        const std::string_view d = Get(attributes, Key::D);
        if (IsBlank(d)) {
            return;
        }
        auto path = NewElement<Path>();
        path->SetPen(std::move(pen));
        path->SetBrush(std::move(brush));
        path->IsPipe = Get(attributes, Key::IsPipe) == "1";
        HandleIds(node, attributes, *path);
        idsRead = true;
        // A path beyond what is left of the budget stops being read as soon as it goes beyond.
        bool cut = false;
        // The path lexer hands over bare numbers (digits, a point, an exponent): no blanks, no units.
        path->Operations = ReadBarePathData(d, _segmentBudget, &cut);
        if (cut) {
            throw base::FormatError("The sheet has more than " + std::to_string(MaxSegments) +
                                    " line segments");
        }
        TakeSegments(path->Operations);
        ApplyPathStyle(*path, attributes, styleEntry);
        Dash dash;
        dash.ExtractPathDash(*path, &_segmentBudget);
        if (dash.OverBudget() && !_dashBudgetWarned) {
            _dashBudgetWarned = true;
            core::Logger().LogWarning("The sheet has more than " + std::to_string(MaxSegments) +
                                      " line segments; its further dashed lines are drawn solid");
        }
        element = std::move(path);
    } else if (name == "rect") {
        // A rectangle is drawn as the closed path round it; rounded corners are drawn square.
        const double width = ReadNumber(Get(attributes, "width"));
        const double height = ReadNumber(Get(attributes, "height"));
        if (!(width > 0.0) || !(height > 0.0)) {
            return;
        }
        const double x = ReadNumber(Get(attributes, Key::X));
        const double y = ReadNumber(Get(attributes, Key::Y));
        auto path = NewElement<Path>();
        path->SetPen(std::move(pen));
        path->SetBrush(std::move(brush));
        HandleIds(node, attributes, *path);
        idsRead = true;
        path->Operations = {MoveTo{Point{x, y}}, LineTo{Point{x + width, y}},
                            LineTo{Point{x + width, y + height}}, LineTo{Point{x, y + height}}, ClosePath{}};
        TakeSegments(path->Operations);
        ApplyPathStyle(*path, attributes, styleEntry);
        element = std::move(path);
    } else if (name == "g") {
        auto group = NewElement<Group>();
        const std::string_view opacity = Get(attributes, Key::Opacity);
        if (!opacity.empty()) {
            group->SetOpacity(ReadNumber(opacity));
        }
        group->SetPen(pen);
        group->SetBrush(brush);
        AddElements(group->Children, node, pen, brush, depth + 1);
        element = std::move(group);
    } else if (name == "image") {
        std::optional<std::string> href;
        for (const shared::XmlAttribute& attribute : node.attributes()) {
            if (EqualsIgnoreCase(LocalName(attribute.name()), "href")) {
                href = attribute.value();
                break;
            }
        }
        if (!href) {
            return;
        }
        auto image = std::make_shared<EmbeddedImage>();
        const NTransform frame = ReadTransform(node.parent().attribute("transform").value());
        image->Frame = Rect(frame.E, frame.F, frame.A, frame.D);
        image->Image = ReadImage(*href);
        image->SetPen(std::move(pen));
        image->SetBrush(std::move(brush));
        element = std::move(image);
    } else if (name == "metadata" || name == "defs" || name == "title" || name == "desc") {
        return;
    } else {
        core::Logger().LogError("SVG element \"" + std::string(name) + "\" is not supported");
        return;
    }
    element->Transform = ReadTransform(Get(attributes, Key::Transform));
    // Texts and paths have their id from their ids already.
    if (!idsRead) {
        if (const std::string_view id = Trim(Get(attributes, Key::Id)); !id.empty()) {
            element->Id = id;
        }
    }
    list.push_back(std::move(element));
}

void SvgReader::TakeSegments(const std::vector<PathOp>& operations) {
    std::size_t segments = 0;
    for (const PathOp& op : operations) {
        segments += std::holds_alternative<CurveTo>(op) ? SegmentsPerCurve : 1;
    }
    if (segments > _segmentBudget) {
        throw base::FormatError("The sheet has more than " + std::to_string(MaxSegments) + " line segments");
    }
    _segmentBudget -= segments;
}

void SvgReader::ReadTextSpans(Text& text, const shared::XmlNode& element) const {
    for (const shared::XmlNode& child : element.children()) {
        if (child.type() == shared::XmlNodeType::PCData || child.type() == shared::XmlNodeType::CData) {
            text.Spans.push_back(TextSpan{std::nullopt, std::nullopt, child.value()});
            continue;
        }
        if (child.type() != shared::XmlNodeType::Element || LocalName(child.name()) != "tspan") {
            continue;
        }
        Attributes attributes;
        CollectAttributes(child, attributes);
        StyleMap styleMap;
        const std::string_view style = Get(attributes, "style");
        if (!IsBlank(style)) {
            for (const std::string_view item : Split(style, ";")) {
                std::string key;
                std::string value;
                if (MatchKeyValue(item, key, value)) {
                    styleMap[key] = value;
                }
            }
        }
        const auto attributeOrStyle = [&](std::string_view key) -> std::string_view {
            return Has(attributes, key) ? Get(attributes, key) : Get(styleMap, key);
        };
        TextSpan span;
        span.Text = ValueOf(child);
        const bool hasX = Has(attributes, "x");
        const bool hasY = Has(attributes, "y");
        if (hasX && hasY) {
            span.Position = Point{ReadNumber(Get(attributes, "x")), ReadNumber(Get(attributes, "y"))};
        }
        Font font = text.Font;
        std::string family(attributeOrStyle("font-family"));
        family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
        if (!IsBlank(family)) {
            font = font.WithFamily(family);
        }
        const std::string_view inkscape = Get(styleMap, kEditorFontStyleKey);
        if (!IsBlank(inkscape)) {
            font.FamilyInkscape = std::string(inkscape);
        }
        const double size = ReadNumber(attributeOrStyle("font-size"));
        if (size > 0.0) {
            font = font.WithSize(size);
        }
        if (!(font == text.Font)) {
            span.Font = font;
        }
        const std::string_view xs = Get(attributes, "x");
        const auto xValues = Split(xs, " ");
        if (xs.find(' ') != std::string::npos && xValues.size() >= 2) {
            // One span per character, placed by its own x (never more spans than characters).
            const auto characters = CodePoints(span.Text);
            const std::size_t n = std::min(xValues.size(), characters.size());
            const double y = ReadNumber(Get(attributes, "y"));
            // Each span gets its own character only; copying the whole text into every one would cost
            // the square of the text's length.
            span.Text.clear();
            span.Text.shrink_to_fit();
            for (std::size_t i = 0; i < n; ++i) {
                TextSpan single = span;
                single.Text = characters[i];
                if (hasY) {
                    single.Position = Point{ReadNumber(xValues[i]), y};
                }
                text.Spans.push_back(std::move(single));
            }
        } else {
            text.Spans.push_back(std::move(span));
        }
    }
    text.Trim();
}

void SvgReader::HandleIds(const shared::XmlNode& element, const Attributes& attributes, Element& target) {
    if (Has(attributes, Key::Id)) {
        target.Id.assign(Trim(Get(attributes, Key::Id)));
    }
    if (Has(attributes, Key::ParentUid)) {
        target.ParentUid = Get(attributes, Key::ParentUid);
    }
    if (Has(attributes, Key::Uid)) {
        target.Uid = Get(attributes, Key::Uid);
    }
    for (const shared::XmlNode& child : element.children()) {
        for (const shared::XmlNode& grandchild : child.children()) {
            if (grandchild.type() != shared::XmlNodeType::Element || LocalName(grandchild.name()) != "Uid") {
                continue;
            }
            const shared::XmlAttribute uid = grandchild.attribute("uid");
            if (!uid) {
                continue;
            }
            if (!target.ReferenceUids) {
                target.ReferenceUids = std::make_shared<std::vector<core::Guid>>();
            }
            if (const auto guid = core::Guid::TryParse(uid.value())) {
                target.ReferenceUids->push_back(*guid);
            }
        }
    }
}

std::vector<std::uint8_t> SvgReader::ReadImage(std::string_view attribute) {
    const auto comma = attribute.find(',');
    if (comma == std::string_view::npos) {
        return {};
    }
    std::string_view data = attribute.substr(comma + 1);
    const auto next = data.find(',');
    if (next != std::string_view::npos) {
        data = data.substr(0, next);
    }
    if (data.empty()) {
        return {};
    }
    std::string compact;
    for (const char c : data) {
        if (!IsSpace(c)) {
            compact += c;
        }
    }
    auto bytes = shared::Base64::Decode(compact);
    if (!bytes) {
        core::Logger().LogWarning("An embedded image is not valid Base64 and is left empty");
        return {};
    }
    return std::move(*bytes);
}

}  // namespace qzr::pid::Lintava
