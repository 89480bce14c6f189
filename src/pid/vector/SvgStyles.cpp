/*
 * StyleOf is the entry point for a style text and returns a cache entry whose property map is
 * filled at once. StyleAlone, TextStyleOf and ParseDrawingStyle each add their own result to that
 * entry on first request and return the stored one afterwards. Pens and brushes come from the map,
 * or straight from an element's attributes, through one shared template. Path styles take another
 * route: they split the raw text again under stricter matching rules, and ApplyPathStyle copies
 * the outcome onto a path.
 */
#include "pid/vector/SvgReader.h"

#include <memory>
#include <regex>
#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "pid/vector/SvgAttributes.h"
#include "pid/vector/SvgLexer.h"

// How the sheet reader turns styles and presentation attributes into pens, brushes, path and text
// styles: each distinct style text is parsed once and what each use makes of it is kept beside it.

namespace qzr::pid::Lintava {

using namespace svg;

namespace {

// The new colour keeps the old one's alpha unless that was opaque.
Color KeepAlpha(const Color& next, const Color& previous) {
    // A previous alpha of 128 survives a new opaque colour; with a previous alpha of 255 the new
    // colour's own alpha stands.
    Color result = next;
    if (previous.A != 255) {
        result.A = previous.A;
    }
    return result;
}

// The pen and brush of a style or of an element's presentation attributes.
// A fill that is neither a colour nor a reference is logged, or handed to `warning` when one is given.
template <typename Map>
void ApplyStyleOf(const SvgReader& reader, const Map& map, std::shared_ptr<Pen>& pen, bool& hasPen,
                  std::shared_ptr<Brush>& brush, bool& hasBrush, std::string* warning = nullptr) {
    // Pen and brush come in as the inherited state and are changed in place, so other holders of
    // the same object see the change. The flags tell whether stroke or fill was given here: true
    // with a null pointer means an explicit "none".
    const auto ReadNumber = [&reader](std::string_view text) { return reader.ReadNumber(text); };
    const auto ensurePen = [&pen] {
        if (!pen) {
            pen = std::make_shared<Pen>();
        }
    };
    const std::string_view strokeWidth = Get(map, Key::StrokeWidth);
    if (!IsBlank(strokeWidth)) {
        ensurePen();
        pen->Width = ReadNumber(strokeWidth);
    }
    // Opacity has to be set before the colour is read, because KeepAlpha takes the alpha from the
    // pen as it stands. The general opacity counts only when the specific one is blank; the two
    // are not multiplied.
    std::string_view strokeOpacity = Get(map, Key::StrokeOpacity);
    if (IsBlank(strokeOpacity)) {
        strokeOpacity = Get(map, Key::Opacity);
    }
    if (!IsBlank(strokeOpacity)) {
        ensurePen();
        pen->Color.SetAlpha(ReadNumber(strokeOpacity));
    }
    const std::string stroke(Trim(Get(map, Key::Stroke)));
    if (stroke.empty()) {
        // Width and opacity may still have changed or created the pen above, although no stroke
        // was given.
        hasPen = false;
    } else {
        hasPen = true;
        if (EqualsIgnoreCase(stroke, "none")) {
            // This also drops a pen that the width or opacity above has just created.
            pen.reset();
        } else {
            ensurePen();
            Color color;
            // An unreadable stroke leaves the pen's colour alone, yet hasPen stays true.
            if (Colors::TryParse(stroke, color)) {
                pen->Color = KeepAlpha(color, pen->Color);
            }
        }
    }

    std::string_view fillOpacity = Get(map, Key::FillOpacity);
    if (IsBlank(fillOpacity)) {
        fillOpacity = Get(map, Key::Opacity);
    }
    if (!IsBlank(fillOpacity)) {
        if (!brush) {
            brush = std::make_shared<SolidBrush>();
        }
        // Only a solid brush takes the opacity; another kind of brush is left as it is.
        if (auto* solid = dynamic_cast<SolidBrush*>(brush.get())) {
            solid->Color.SetAlpha(ReadNumber(fillOpacity));
        }
    }
    std::string fill(Trim(Get(map, Key::Fill)));
    if (fill.empty()) {
        hasBrush = false;
        return;
    }
    hasBrush = true;
    if (EqualsIgnoreCase(fill, "none")) {
        brush.reset();
        return;
    }
    // Only the first seven characters count: long names and references do not work as fills.
    if (fill.size() > 7) {
        fill.resize(7);
    }
    Color color;
    if (Colors::TryParse(fill, color)) {
        if (auto* solid = dynamic_cast<SolidBrush*>(brush.get())) {
            solid->Color = KeepAlpha(color, solid->Color);
        } else {
            // With no solid brush to recolour, a new one replaces whatever was there, and the
            // colour keeps its own alpha.
            brush = std::make_shared<SolidBrush>(color);
        }
        return;
    }
    static const std::regex reference(R"(url\s*\(\s*#([^\)]+)\))");
    std::smatch match;
    // After the cut to seven characters only a one-character name can match: "url(#a)" fits and
    // throws, while "url(#ab)" has become "url(#ab" and ends in the warning below.
    if (std::regex_search(fill, match, reference)) {
        // The reader keeps no definitions: every reference fails.
        throw base::FormatError("Invalid fill url reference: " + match[1].str());
    }
    // Neither a colour nor a reference: the element keeps the brush it inherits.
    if (warning != nullptr) {
        *warning = "Fill " + fill;
    } else {
        core::Logger().LogWarning("Fill " + fill);
    }
    hasBrush = false;
}

}  // namespace

const SvgReader::StyleMap& SvgReader::ParseStyle(std::string_view text) {
    return StyleOf(text).Map;
}

// Although const, this writes to the cache and the ring of recent styles, so concurrent calls on
// one reader need outside locking. The ring points into _styles, so an entry must not move or be
// erased while it is listed there.
SvgReader::StyleEntry& SvgReader::StyleOf(std::string_view text) const {
    // A sheet's elements take turns with a few styles: the last ones are compared first, without a hash.
    for (const RecentStyle& recent : _recentStyles) {
        if (recent.Entry != nullptr && recent.Text == text) {
            return *recent.Entry;
        }
    }
    const auto remember = [this](const std::string& key, StyleEntry& entry) -> StyleEntry& {
        // Slots are overwritten in turn, wrapping at the end; a hit in the loop above does not
        // renew a slot. The key passed in is the map's own, not the caller's text.
        _recentStyles[_nextRecentStyle] = RecentStyle{key, &entry};
        _nextRecentStyle = (_nextRecentStyle + 1) % _recentStyles.size();
        return entry;
    };
    const auto cached = _styles.find(text);
    if (cached != _styles.end()) {
        return remember(cached->first, cached->second);
    }
    StyleEntry entry;
    StyleMap& map = entry.Map;
    for (const std::string_view item : Split(text, ";")) {
        std::string key;
        std::string value;
        if (MatchKeyValue(item, key, value)) {
            // A repeated property keeps its last value, and items that are not a key and value are
            // dropped.
            map[key] = value;
        }
    }
    const auto added = _styles.emplace(text, std::move(entry)).first;
    return remember(added->first, added->second);
}

void SvgReader::ApplyStyle(const StyleMap& map, std::shared_ptr<Pen>& pen, bool& hasPen,
                           std::shared_ptr<Brush>& brush, bool& hasBrush) const {
    ApplyStyleOf(*this, map, pen, hasPen, brush, hasBrush);
}

void SvgReader::ApplyPresentation(const Attributes& attributes, std::shared_ptr<Pen>& pen, bool& hasPen,
                                  std::shared_ptr<Brush>& brush, bool& hasBrush) const {
    ApplyStyleOf(*this, attributes, pen, hasPen, brush, hasBrush);
}

// Computes the style with nothing inherited, starting from an empty pen and brush. The warning is
// stored with the result, since later calls skip the parsing that produced it. If a fill reference
// throws, nothing is stored and the next call throws again.
const SvgReader::StyledDrawing& SvgReader::StyleAlone(StyleEntry& entry) {
    if (!entry.Alone) {
        StyledDrawing styled;
        ApplyStyleOf(*this, entry.Map, styled.Pen, styled.HasPen, styled.Brush, styled.HasBrush,
                     &styled.Warning);
        entry.Alone = std::move(styled);
    }
    return *entry.Alone;
}

const SvgReader::TextStyle& SvgReader::TextStyleOf(StyleEntry& entry) const {
    if (!entry.Text) {
        TextStyle text;
        const auto item = [&](Key key) -> std::optional<std::string_view> {
            // A property that is present but blank still yields a value; only a missing one gives
            // nullopt.
            if (Has(entry.Map, key)) {
                return Get(entry.Map, key);
            }
            return std::nullopt;
        };
        text.FontFamily = item(Key::FontFamily);
        text.FontSize = item(Key::FontSize);
        text.TextAnchor = item(Key::TextAnchor);
        text.EditorFont = std::string(Get(entry.Map, kEditorFontStyleKey));
        // Quotes around the name go, so 'Arial' becomes Arial.
        std::erase(text.EditorFont, '\'');
        if (text.FontSize) {
            text.FontSizeValue = ReadNumber(*text.FontSize);
        }
        entry.Text = std::move(text);
    }
    return *entry.Text;
}

// The entry must belong to this same style text: a stored result is returned without comparing the
// two.
const SvgReader::DrawingStyle& SvgReader::ParseDrawingStyle(std::string_view style, StyleEntry& entry) const {
    if (entry.Drawing) {
        return *entry.Drawing;
    }
    DrawingStyle result;
    for (const std::string_view item : Split(style, ";")) {
        const auto parts = Split(item, ":");
        const std::string_view value = parts.size() > 1 ? parts[1] : std::string_view();
        const std::string_view trimmed = Trim(item);
        if (item.starts_with("stroke:")) {
            // Only values of exactly seven characters, such as "#ff0000", are read as colours;
            // "#f00" or "red" leaves the stroke unset.
            if (value.size() == 7) {
                result.Stroke = ReadColor(value);
            }
            if (EqualsIgnoreCase(value, "none")) {
                result.NoStroke = true;
            }
        } else if (item.starts_with("stroke-width:")) {
            // An unreadable width counts as a given width of 0, so it still overrides the path's
            // own.
            result.StrokeWidth = ParseFloat(value).value_or(0.0F);
        } else if (trimmed.starts_with("stroke-dasharray:")) {
            std::vector<float> values;
            bool all = true;
            for (const std::string_view v : Split(value, ",")) {
                const auto parsed = ParseFloat(v);
                if (!parsed) {
                    all = false;
                    break;
                }
                values.push_back(*parsed);
            }
            // The list is taken whole or not at all: "4,x,2" adds no dashes. Repeated dash
            // properties append to one another.
            if (all) {
                result.Dashes.insert(result.Dashes.end(), values.begin(), values.end());
            }
        } else if (trimmed.starts_with("stroke-dashoffset:")) {
            result.DashOffset = ParseFloat(value).value_or(0.0F);
        } else if (item.starts_with("fill:")) {
            if (EqualsIgnoreCase(value, "none")) {
                result.NoFill = true;
            } else if (value.size() == 7) {
                result.Fill = ReadColor(value);
            }
        } else if (item.starts_with("fill-rule:")) {
            if (EqualsIgnoreCase(Trim(value), "evenodd")) {
                result.Rule = FillRule::Evenodd;
            } else if (EqualsIgnoreCase(Trim(value), "nonzero")) {
                result.Rule = FillRule::Nonzero;
            }
        }
    }
    // A style whose colour cannot be read raised above and is never kept.
    entry.Drawing = std::move(result);
    return *entry.Drawing;
}

// A null entry is looked up by the style text. Width, dash offset and fill colour are not reset
// here, so the path keeps its own values unless the style gives them.
void SvgReader::ApplyPathStyle(Path& path, const Attributes& attributes, StyleEntry* entry) const {
    path.FillRule = FillRule::None;
    path.HasStroke = true;
    path.HasFill = true;
    path.Color = Has(attributes, Key::Stroke) ? ReadColor(Get(attributes, Key::Stroke)) : Colors::Black;
    const std::string_view style = Get(attributes, Key::Style);
    if (style.empty()) {
        return;
    }
    const DrawingStyle& drawing = ParseDrawingStyle(style, entry != nullptr ? *entry : StyleOf(style));
    if (drawing.Stroke) {
        // The style's colour wins over the stroke attribute read above.
        path.Color = *drawing.Stroke;
    }
    if (drawing.NoStroke) {
        path.HasStroke = false;
    }
    if (drawing.StrokeWidth) {
        path.StrokeWidth = *drawing.StrokeWidth;
    }
    // Dashes are added after those the path already holds, so applying a style twice doubles them.
    path.DashValues.insert(path.DashValues.end(), drawing.Dashes.begin(), drawing.Dashes.end());
    if (drawing.DashOffset) {
        path.DashOffset = *drawing.DashOffset;
    }
    if (drawing.NoFill) {
        path.HasFill = false;
    }
    if (drawing.Fill) {
        path.FillColor = *drawing.Fill;
    }
    if (drawing.Rule) {
        path.FillRule = *drawing.Rule;
    }
}

}  // namespace qzr::pid::Lintava
