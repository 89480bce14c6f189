/*
 * Turns the companion's text into areas in companion units, then places those on the shown page.
 * ParseXML checks the size, loads the text and lets a Walker fill a CompanionPage. HandleXMLFile
 * starts from that page, works out one scale and offset for all areas, orders the ids by size and
 * converts the areas of those that resolve to an element. LoadXmlFile stands apart: it fetches the
 * text and hands it to a callback, and the caller decides what to do with it.
 */
#include "pid/repositories/DrawingController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "math/text/NumberText.h"
#include "platform/access/IFileDownloader.h"
#include "shared/xml/XmlDocument.h"

namespace qzr::pid {

namespace {

// A text that does not parse counts as 0, so one bad value does not cost the whole companion.
float Number(std::string_view text) {
    const auto value = math::TryParseDouble(text, math::NumberStyles::Any);
    return value ? static_cast<float>(*value) : 0.0F;
}

bool Is(const char* name, std::string_view wanted) {
    return base::Ascii::EqualsIgnoreCase(name, wanted);
}

// The state of one pass over a document. The end of an object is not seen: its area stays open
// until the next object with attributes or the end of the walk, and geometry met until then is
// added to it. The page is held by reference and must outlive the walker.
struct Walker {
    explicit Walker(CompanionPage& target) : page(target) {}

    CompanionPage& page;
    std::size_t elements = 0;
    // The element started last, which decides where a text goes. Ends of elements are not tracked,
    // so it need not be the text's parent.
    std::string lastElement;
    CompanionArea* current = nullptr;
    // Where each id's list sits in the page's information.
    std::vector<std::pair<std::string, std::size_t>> index;
    // The areas of the object being read, filed under each of its ids when it ends.
    std::vector<std::string> currentIds;
    // Empty until the first object with attributes, and again after FileArea.
    std::optional<CompanionArea> area;

    // Closes the open area by copying it under each id its object gave. An object without an id
    // leaves nothing in the page.
    void FileArea() {
        if (!area) {
            return;
        }
        for (const std::string& id : currentIds) {
            // Ids are compared as exact text, so two spellings of one GUID get separate lists
            // here; HandleXMLFile joins them if they resolve to the same element.
            auto found =
                std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first == id; });
            if (found == index.end()) {
                page.Information.emplace_back(id, std::vector<CompanionArea>());
                // A position rather than a pointer, because the page's list may move its entries
                // when it grows.
                index.emplace_back(id, page.Information.size() - 1);
                found = std::prev(index.end());
            }
            page.Information[found->second].second.push_back(*area);
        }
        area.reset();
        currentIds.clear();
    }

    // These names must match in case, unlike the tags in Start. A value given twice keeps the last
    // one.
    void Text(std::string_view text) {
        const std::string& e = lastElement;
        if (e == "Width") {
            page.Width = Number(text);
        } else if (e == "Height") {
            page.Height = Number(text);
        } else if (e == "OffsetX") {
            page.OffsetX = Number(text);
        } else if (e == "OffsetY") {
            page.OffsetY = Number(text);
        } else if (e == "SizeX") {
            page.SizeX = Number(text);
        } else if (e == "SizeY") {
            page.SizeY = Number(text);
        }
    }

    void Start(const shared::XmlNode& node) {
        // Counted before anything is read from the element, so the first one beyond the cap ends
        // the walk.
        if (++elements > DrawingController::MaxElements) {
            throw base::FormatError("The drawing's companion has more than " +
                                    std::to_string(DrawingController::MaxElements) + " elements");
        }
        const char* name = node.name();
        lastElement = name;
        if (Is(name, "Object")) {
            if (!node.first_attribute()) {
                return;
            }
            // The previous object has to be filed before the new one opens, as filing also clears
            // the ids collected for it.
            FileArea();
            area.emplace();
            for (const shared::XmlAttribute& a : node.attributes()) {
                // XML tells `id` and `ID` apart, so one object can carry both, and each becomes a
                // key for the same area.
                if (Is(a.name(), "Id")) {
                    currentIds.emplace_back(a.value());
                }
            }
        } else if (!area) {
            // Geometry before the first object belongs to none, and the branches below need an
            // open area.
            return;
        } else if (Is(name, "BoundingRectangle")) {
            for (const shared::XmlAttribute& a : node.attributes()) {
                const std::string_view n = a.name();
                if (n == "Left") {
                    area->MinX = Number(a.value());
                } else if (n == "Right") {
                    area->MaxX = Number(a.value());
                } else if (n == "Top") {
                    area->MinY = Number(a.value());
                } else if (n == "Bottom") {
                    area->MaxY = Number(a.value());
                }
            }
            // Keeps minimum <= maximum whatever the order in the file: Left 10 and Right 2 become
            // 2 to 10. A side that is not given keeps its earlier value, at first 0.
            if (area->MinX > area->MaxX) {
                std::swap(area->MinX, area->MaxX);
            }
            if (area->MinY > area->MaxY) {
                std::swap(area->MinY, area->MaxY);
            }
        } else if (Is(name, "Line")) {
            for (const shared::XmlAttribute& a : node.attributes()) {
                const std::string_view n = a.name();
                if (n == "StartX") {
                    area->Start.x = Number(a.value());
                } else if (n == "StartY") {
                    area->Start.y = Number(a.value());
                } else if (n == "EndX") {
                    area->End.x = Number(a.value());
                } else if (n == "EndY") {
                    area->End.y = Number(a.value());
                }
            }
        } else if (Is(name, "Uid")) {
            for (const shared::XmlAttribute& a : node.attributes()) {
                if (Is(a.name(), "uid")) {
                    area->Uids.insert(a.value());
                }
            }
        }
    }

    // Element starts and texts in document order, without recursion.
    void Walk(const shared::XmlNode& root) {
        // A stack on the heap, so deep nesting cannot exhaust the call stack.
        std::vector<shared::XmlNode> stack{root};
        while (!stack.empty()) {
            const shared::XmlNode node = stack.back();
            stack.pop_back();
            if (node.type() == shared::XmlNodeType::Element) {
                Start(node);
            } else if (node.type() == shared::XmlNodeType::PCData ||
                       node.type() == shared::XmlNodeType::CData) {
                Text(node.value());
            }
            std::vector<shared::XmlNode> children;
            for (const shared::XmlNode& child : node.children()) {
                children.push_back(child);
            }
            // Pushed in reverse, so the first child is on top and is visited next, before its
            // siblings.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        // The last object has no successor that would file it.
        FileArea();
    }
};

}  // namespace

// atan2 copes with vertical lines, where a quotient would divide by zero: an offset of (0, -5)
// gives -90.
float DrawingClickArea::Angle() const {
    const Vector2 d = LineOffset();
    return static_cast<float>(std::atan2(d.y, d.x) * 180.0 / std::numbers::pi);
}

core::Routine DrawingController::LoadXmlFile(platform::RequestPath path,
                                             platform::IFileDownloaderFactory& downloaders,
                                             std::function<void(const std::string&)> callback) {
    const std::shared_ptr<platform::IFileDownloader> downloader = downloaders.Create();
    // Set before the path is moved into the downloader's request.
    path.IsOptionalFile = true;
    downloader->Init(std::make_shared<platform::RequestPath>(std::move(path)));
    while (!downloader->IsDone()) {
        // The condition may hold a plain pointer because `downloader` lives in the routine's frame
        // while it waits.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    if ((!error || error->empty()) && callback) {
        callback(downloader->Text());
    }
}

CompanionPage DrawingController::ParseXML(std::string_view xml) {
    // Checked before parsing, so the cap also bounds what the parser has to build.
    if (xml.size() > MaxBytes) {
        throw base::FormatError("The drawing's companion is larger than " + std::to_string(MaxBytes) +
                                " bytes");
    }
    shared::XmlDocument document;
    const shared::XmlParseResult result = document.load_string(xml);
    if (!result) {
        throw base::FormatError("The drawing's companion is no XML: " + result.description + " at " +
                                std::to_string(result.offset));
    }
    CompanionPage page;
    Walker walker(page);
    walker.Walk(document.document_element());
    return page;
}

ClickAreaMap DrawingController::HandleXMLFile(std::string_view xml, const Vector2& imageSize,
                                              const Vector2& originalSize, bool pdf,
                                              const ElementResolver& resolve) {
    const CompanionPage page = ParseXML(xml);
    ClickAreaMap result;
    // Written as a negated comparison so that NaN is refused along with 0 and negative sizes;
    // these four values are divisors below.
    if (!(page.Width > 0) || !(page.Height > 0) || !(originalSize.x > 0) || !(originalSize.y > 0)) {
        core::Logger().LogWarning("The drawing's companion gives no page size: it has no clickable areas");
        return result;
    }
    const Vector2 ratio(imageSize.x / originalSize.x, imageSize.y / originalSize.y);
    constexpr float kUnit = 0.1F;
    constexpr float kFactor = 1.2475075F;
    // Image units per companion unit. SizeX 0.1 with an image 400 wide for an original of 200
    // gives 0.1 / 0.1 * 2 * 1.2475075 = 2.495015. The offset below takes no part of SizeX or
    // SizeY.
    const Vector2 scale(page.SizeX / kUnit * ratio.x * kFactor, page.SizeY / kUnit * ratio.y * kFactor);
    const Vector2 offset(page.OffsetX * ratio.x * kFactor, page.OffsetY * ratio.y * kFactor);
    const Vector2 inverse(1.0F / page.Width, 1.0F / page.Height);
    const auto mul = [](const Vector2& a, const Vector2& b) { return Vector2(a.x * b.x, a.y * b.y); };

    // Points into `page`, which must stay unchanged until the loop over the order is done.
    std::vector<std::pair<float, const std::pair<std::string, std::vector<CompanionArea>>*>> order;
    for (const auto& entry : page.Information) {
        float sum = 0;
        for (const CompanionArea& a : entry.second) {
            const float w = a.MaxX - a.MinX;
            const float h = a.MaxY - a.MinY;
            // An object's size is the sum of its squared diagonals: three areas of 1 by 1 give 6,
            // one of 10 by 20 gives 500.
            sum += w * w + h * h;
        }
        order.emplace_back(sum, &entry);
    }
    // Stable, so objects of equal size keep the order of the document.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [size, entry] : order) {
        const auto guid = core::Guid::TryParse(entry->first);
        // An id that is no GUID, one the resolver does not know and a missing resolver all lead to
        // no element, and the entry is skipped.
        const auto element = guid && resolve ? resolve(*guid) : std::nullopt;
        if (!element) {
            continue;
        }
        // Several ids may resolve to one element. Their areas share one list, placed where the
        // largest of them came in the order.
        auto list =
            std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.first == *element; });
        if (list == result.end()) {
            result.emplace_back(*element, std::vector<DrawingClickArea>());
            list = std::prev(result.end());
        }
        for (const CompanionArea& a : entry->second) {
            const Vector2 position(a.MinX, a.MinY);
            const Vector2 extent(a.MaxX - a.MinX, a.MaxY - a.MinY);
            DrawingClickArea area;
            area.ids = a.Uids;
            // The offset moves positions only; widths and heights are just scaled.
            area.BoundingBox = Rect(mul(position, scale) + offset, mul(extent, scale));
            // A fraction of the page, to which `pdf` adds the scaled offset: x 10 on a page 200
            // wide is 0.05, and with an offset of 2.495015 it becomes 2.545015.
            const Vector2 relative = mul(position, inverse) + (pdf ? offset : Vector2());
            area.RelativeBoundRect = Rect(relative, mul(extent, inverse));
            area.RelativeLineStart = mul(a.Start, inverse) + (pdf ? offset : Vector2());
            area.RelativeLineEnd = mul(a.End, inverse) + (pdf ? offset : Vector2());
            area.LineStart = mul(a.Start, scale) + offset;
            area.LineEnd = mul(a.End, scale) + offset;
            list->second.push_back(std::move(area));
        }
    }
    return result;
}

}  // namespace qzr::pid
