#pragma once

// Break lines: a part of a sheet line (whole paths, never cut) taken out of its element and made a sketch
// item of its own, with an identity and attributes derived from the element. The item takes over the
// sheet's own paths and draws nothing new.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"

namespace qzr::pid {
class SorviPidElementContainer;
}

namespace qzr::shared {
class XmlDocument;
}

namespace qzr::pid::sketch {

class RoutingItem;

class BreakLineItem final : public BaseSketchItem {
public:
    // The element the break line was broken off.
    ElementIdentifier ParentId;
    // The names of the sheet paths it took over (the ids of their SVG paths).
    std::vector<std::string> PathNames;
    // The first of these paths' name before the break line took it over.
    std::string ReplacedLinePathName;
    // The first path lies below a routing line.
    bool IsRouting = false;

    BreakLineItem() { Type = SketchItemType::BreakLine; }
    bool IsAddableToRouting() const override { return false; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    using BaseSketchItem::ToSvgElement;
    // Into the sheet's exported SVG: the sheet's own path the break line took over gets the break line's
    // id and nothing is added; without that path the common output, its first element under that id.
    std::vector<SvgElement> ToSvgElement(shared::XmlDocument& document, float svgHeight) const;
    // The line path object's name, or "BreakLine" and the identifier without a line path.
    std::string SvgId() const;
};

class BreakLineFactory final : public GenericSketchItemFactory {
public:
    static constexpr const char* _breakLineKey = "BreakLine";
    // Keys of the sheets' attribute meta configuration: the attribute a new break line gets, and the
    // template its value is made from out of the break line's own attributes.
    static constexpr const char* _breakLineAttributeKey = "BreakLineAttribute";
    static constexpr const char* _breakLineValueKey = "BreakLineValue";

    // A break line is never placed from the sketch panel: none.
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;
    // The uid of the element as 32 upper-case hexadecimal digits without dashes.
    static std::string FormatElementIdentifier(const ElementIdentifier& id);
    // Takes `target` out of its element (`pathWithId` is the path that carries the element's identifier,
    // `children` all paths of the element, `taken` all paths that leave it). When the target is that path,
    // the element's identifier moves to its first path that stays, which keeps the rest of the element.
    static void ConvertLinePathToBreakLine(SorviPidElementContainer& container, SorviPidLinePath& pathWithId,
                                           const std::vector<SorviPidLinePath*>& children,
                                           RoutingItem* routing, SorviPidLinePath& target,
                                           const std::vector<SorviPidLinePath*>& taken);

    // A new break line takes over its parent's attributes (read-only, its own kept) and custom values
    // once they are looked up; then the configured attribute.
    static void BreakLineAddParentAttributes(BreakLineItem& breakLine);
    // With "BreakLineAttribute" and "BreakLineValue" configured: that attribute, editable, with the value
    // the template makes of the break line's attributes.
    static void BreakLineAddConfiguredAttribute(BreakLineItem& breakLine);

protected:
    // Takes over the descriptor's paths of its parent element; none when the parent or the paths are
    // not on the sheet.
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
    void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

}  // namespace qzr::pid::sketch
