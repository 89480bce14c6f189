/*
 * Builds the property list of a sketch item for the editors and carries edits back into the item.
 * GetProperties reads the current values into entries and gives the editable ones an Apply
 * function that works on the item directly. A size edit goes through ParsePropertyNumber and a
 * range check, then a setter that rebuilds the outline, and last into the undo history through
 * Record. The entries hold plain references to the item, so a list must not be used after its item
 * is gone. An entry's Value is a snapshot that Apply does not refresh, so a fresh list is needed
 * to show the new value.
 */
#include "pid/sketch/SketchItemProperties.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItems.h"

namespace qzr::pid::sketch {

namespace {

// Sizes beyond this are refused: a sheet is far smaller.
constexpr double kLargestSize = 1.0e6;

// Hands the changed item to the undo history of its own view's sheet as a modification. The edits
// here call it after the item has changed, and not at all for a refused one. A view without a
// controller keeps the change but gets no undo step.
void Record(BaseSketchItem& item) {
    if (auto* controller = SketchController::GetController(item.View())) {
        controller->AddModify(std::vector<BaseSketchItem*>{&item}, std::vector<BaseSketchItem*>{});
    }
}

std::shared_ptr<SketchItemProperty> Entry(std::string id, std::string caption, SketchItemPropertyType type,
                                          std::string value) {
    auto p = std::make_shared<SketchItemProperty>();
    p->ID = std::move(id);
    p->Caption = std::move(caption);
    p->Type = type;
    p->Value = std::move(value);
    return p;
}

// A size edit: a positive number within the sheet's range, applied and recorded.
std::shared_ptr<SketchItemProperty> SizeEntry(BaseSketchItem& item, std::string id, std::string caption,
                                              double value, std::function<void(float)> set) {
    auto p = Entry(std::move(id), std::move(caption), SketchItemPropertyType::InputUnsignedFloat,
                   FormatPropertyNumber(value));
    p->IsEditable = true;
    p->Apply = [&item, set = std::move(set)](const std::string& text) {
        double v = 0;
        // The limits are checked on the double, before it is narrowed to float for the setter. "0"
        // and "-3" fail the sign test, and "2e7" parses well but lies beyond the largest size. A
        // refusal returns before the setter runs, so the item and the undo history stay as they
        // were.
        if (!ParsePropertyNumber(text, v) || v <= 0 || v > kLargestSize) {
            return false;
        }
        set(static_cast<float>(v));
        Record(item);
        return true;
    };
    return p;
}

// The term of each item type's shown name, in the order of the enumeration.
constexpr std::array<const char*, SketchItemTypeCount> kTypeTerms = {
    "",
    "App/SketchProperties/TXT_TypeComment",
    "App/SketchProperties/TXT_TypeBreakLine",
    "App/SketchProperties/TXT_TypeTextMarker",
    "App/SketchProperties/TXT_TypeRouting",
    "App/SketchProperties/TXT_TypeRectangle",
    "App/SketchProperties/TXT_TypeCircle",
    "App/SketchProperties/TXT_TypeValve",
    "App/SketchProperties/TXT_TypeCustomSymbol",
    "App/SketchProperties/TXT_TypeLayer",
    "App/SketchProperties/TXT_TypeText",
    "App/SketchProperties/TXT_TypeEquipment",
    "App/SketchProperties/TXT_TypeLegend"};

std::string TypeTerm(SketchItemType type) {
    // The value is the index into the term table, so a new item type needs its term at the
    // matching place. Values outside the table give the empty term, for which the editors show the
    // plain value.
    const auto n = static_cast<std::int32_t>(type);
    return n >= 0 && n < SketchItemTypeCount ? kTypeTerms[static_cast<std::size_t>(n)] : "";
}

// Five points from the top left corner by way of the top right, the last one repeating the first
// to close the line. A width of 20 and a height of 10 around (0, 0) give (-10, 5), (10, 5), (10,
// -5), (-10, -5) and (-10, 5). The order must match RectangleItem::BuildVertices, because corner
// dragging finds the neighbours of a corner by index.
std::vector<Vector2> RectangleOutline(Vector2 centre, float width, float height) {
    const float w = width / 2;
    const float h = height / 2;
    return {centre + Vector2{-w, h}, centre + Vector2{w, h}, centre + Vector2{w, -h},
            centre + Vector2{-w, -h}, centre + Vector2{-w, h}};
}

}  // namespace

std::string ToString(SketchItemPropertyType type) {
    switch (type) {
        case SketchItemPropertyType::Label:
            return "Label";
        case SketchItemPropertyType::Input:
            return "Input";
        case SketchItemPropertyType::InputFloat:
            return "InputFloat";
        case SketchItemPropertyType::IconButton:
            return "IconButton";
        case SketchItemPropertyType::TextButton:
            return "TextButton";
        case SketchItemPropertyType::InputUnsignedFloat:
            return "InputUnsignedFloat";
        case SketchItemPropertyType::InputInt:
            return "InputInt";
        case SketchItemPropertyType::DropdownIntList:
            return "DropdownIntList";
        case SketchItemPropertyType::FinishButton:
            return "FinishButton";
        case SketchItemPropertyType::CancelButton:
            return "CancelButton";
        case SketchItemPropertyType::WorkflowButtonGroup:
            return "WorkflowButtonGroup";
        case SketchItemPropertyType::DropdownSteelTemplateList:
            return "DropdownSteelTemplateList";
        case SketchItemPropertyType::SteelProfilePagingList:
            return "SteelProfilePagingList";
        case SketchItemPropertyType::DropdownObjectsList:
            return "DropdownObjectsList";
    }
    // A value that is none of the enumerators comes out as its number, so 15 gives "15".
    return std::to_string(static_cast<int>(type));
}

// The result shares its entries with the list, so an Apply or a change made through it reaches the
// same objects. Null entries are left out, and the order is kept.
std::vector<std::shared_ptr<SketchItemProperty>> SketchPropertiesList::GetVisibleItems() const {
    std::vector<std::shared_ptr<SketchItemProperty>> visible;
    for (const auto& p : Items) {
        if (p != nullptr && p->Visible) {
            visible.push_back(p);
        }
    }
    return visible;
}

std::string FormatPropertyNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text = buffer;
    // Three decimals are printed, so the stripping of zeros stops at the decimal point at the
    // latest and whole numbers keep theirs: "20.000" becomes "20." and then "20".
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    // A small negative value such as -0.0001 prints as "-0.000" and is stripped to "-0", which is
    // shown without its sign.
    return text == "-0" ? "0" : text;
}

bool ParsePropertyNumber(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The parse must use up the whole text, so "12 " fails on the trailing blank. The finiteness
    // test is needed because from_chars also reads "inf" and "nan". The number may already have
    // been written to `value` when the result is false, so callers must look at the result first.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::shared_ptr<SketchPropertiesList> SketchItemPropertiesProvider::GetProperties() {
    auto list = std::make_shared<SketchPropertiesList>();
    BaseSketchItem& item = *_item;
    auto type = Entry("Type", "App/SketchProperties/TXT_Type", SketchItemPropertyType::Label,
                      std::string(SketchItemTypeName(item.Type)));
    type->ValueTerm = TypeTerm(item.Type);
    list->Items.push_back(type);
    auto name = Entry("Name", "App/SketchProperties/TXT_Name", SketchItemPropertyType::Input, item.Name());
    name->IsEditable = true;
    name->Apply = [&item](const std::string& text) {
        // An unchanged name counts as accepted but adds no undo step.
        if (text == item.Name()) {
            return true;
        }
        item.SetName(text);
        Record(item);
        return true;
    };
    list->Items.push_back(name);
    if (auto* rectangle = dynamic_cast<RectangleItem*>(&item)) {
        const auto resize = [rectangle](float width, float height) {
            // The centre comes from the old vertices, so it must be taken before they are
            // replaced; the rectangle then grows or shrinks evenly to all sides instead of from
            // one corner.
            const Vector2 centre = rectangle->CalculateCenterPosition();
            rectangle->Width = width;
            rectangle->Height = height;
            rectangle->Vertices = RectangleOutline(centre, width, height);
            rectangle->Resize(true);
        };
        // The setter reads the other side's length when it is applied, not when the list is made.
        // A width edit followed by a height edit from the same list therefore keeps the new width.
        list->Items.push_back(SizeEntry(item, "Width", "App/SketchProperties/TXT_Width", rectangle->Width,
                                        [rectangle, resize](float v) { resize(v, rectangle->Height); }));
        list->Items.push_back(SizeEntry(item, "Height", "App/SketchProperties/TXT_Height", rectangle->Height,
                                        [rectangle, resize](float v) { resize(rectangle->Width, v); }));
    } else if (auto* circle = dynamic_cast<CircleItem*>(&item)) {
        list->Items.push_back(
            SizeEntry(item, "Radius", "App/SketchProperties/TXT_Radius", circle->Radius, [circle](float r) {
                // The centre is worked out from rim points 9 and 27, so the full outline of 37
                // points must be there.
                if (circle->Vertices.size() < 37) {
                    return;
                }
                // The rim's right point dragged out to the new radius.
                const Vector2 centre = (circle->Vertices[9] + circle->Vertices[27]) / 2.0F;
                // Point 9 lies at 90 degrees, straight to the right of the centre, so a target r
                // to its right gives exactly the radius r. The drag code then redraws the rim
                // around the same centre and sets Radius.
                circle->GetMoveSnapOverVertices(circle->ToWorld(centre + Vector2{r, 0}), 9);
            }));
    }
    return list;
}

}  // namespace qzr::pid::sketch
