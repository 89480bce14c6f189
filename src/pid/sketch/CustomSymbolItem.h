#pragma once

// A symbol from the model's symbol catalogue placed on a sheet: its picture is a small SVG file that the
// sheet reader draws below the item, turned about the symbol origin the file gives, in the item's colour
// unless the file keeps its own. Texts of the symbol bound to an attribute show that attribute's value
// and stay centred as it changes. Symbols of the catalogue's isolation folder are isolation points.
//
// Symbol files are only read from the model's catalogue folder: a saved reference is refused when it is
// absolute, names another scheme or host, or climbs out of the folder.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages/Event.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLeaderLine.h"

namespace qzr::engine {
class TextGraphic;
}

namespace qzr::pid {
class SorviPidLinePath;
}

namespace qzr::pid::sketch {

class CustomSymbolItem final : public BaseSketchItem {
public:
    static constexpr std::string_view _spId = "SP_ID";
    static constexpr std::string_view _isolationPointsFolderName = "Isolation_Symbols";
    static constexpr std::string_view _symbolName = "Symbol_Name";
    static constexpr std::string_view _isolationPointConnectedItemId = "ConnectedItemId";
    static constexpr std::string_view _isolationPointSketchItemDescription = "SketchItemDescription";
    static constexpr std::string_view _isolationPointSketchItem_TAGID = "SketchItem_TAGID";
    static constexpr std::string_view _isolationPointFlocNumber = "B_FLOCNUMBER";
    // The folder of the model that holds the symbol catalogue.
    static constexpr std::string_view CatalogueFolderName = "SorviPidCatalogue";

    // Older form of the reference: a location as the user gave it.
    std::optional<std::string> FileName;
    // The symbol file relative to the model, as the catalogue lists it.
    std::optional<std::string> Path;
    // The symbol's graphics are loaded and arranged.
    bool Created = false;
    bool KeepColor = false;
    // The leader line's vector from its attach point, item-local; (0, 0) before the first arrangement.
    float LeaderVectorX = 0.0F;
    float LeaderVectorY = 0.0F;
    // The leader's attach point, item-local, before the pivot shift.
    float LeaderX = 0.0F;
    float LeaderY = 0.0F;
    ElementIdentifier RelatedObjectId;
    // Attribute name to the text of the symbol that shows it.
    std::map<std::string, engine::TextGraphic*> AttributeTexts;

    CustomSymbolItem() { Type = SketchItemType::CustomSymbol; }
    bool IsAddableToRouting() const override { return !IsIsolationPoint(); }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    // A path per drawn part of the symbol, the leader line, then one text element per text.
    std::vector<SvgElement> ToSvgElement(float svgHeight) const override;

    // The leader line's points for a symbol whose pivot is `midpoint`: its end (a snap point) and its
    // start at the symbol's leader point. A symbol that focuses its related element points to the
    // element's centre, or ends at the point of the element nearest to the last click on it.
    std::vector<LeaderLineData> CreateLeaderLineDatas(
        Vector2 midpoint, bool focusRelatedObject,
        bool useLastClickedLinePathCoordinateForLeaderLineEnd) const;
    // Whether the line under the pointer is the given one.
    static bool IsMouseOverRelatedObject(const SorviPidLinePath& relatedObjectLinePath);
    // After the leader line's end was dropped: the symbol refers to the sheet element there, or to none.
    void DragSnapPointAdjustLeaderLine(const std::optional<ElementIdentifier>& element);

    const core::Guid& RelatedObjectUid() const { return _relatedObjectUid; }
    core::Guid LeaderLineRelatedObjectUid() const override { return _relatedObjectUid; }
    void SetRelatedObjectUid(const core::Guid& uid) { UpdateRelatedObjectId(uid); }
    // `Path`, or `FileName` without one.
    std::optional<std::string> Source() const;
    bool IsIsolationPoint() const;
    // The middle of the symbol's bounding box on the sheet, or its position before it is drawn.
    Vector2 Center() const;

    // The symbol's default attributes: its name, the isolation point's attributes and one per bound text.
    void AddAttributes();
    void CreateAttribute(const std::string& key, const std::string& value, bool readOnly, bool deletable);
    // Every attribute now in the store drives the text bound to it.
    void AddAttributeValueChangedAction();
    void ChangeAttributeValue(const std::string& attributeName, const std::string& newAttributeValue);
    // Sets a bound text, keeping its horizontal centre.
    void ChangeTextValueAndPosition(const std::string& textAttributeName, const std::string& newTextValue);
    // Writes the value only into an existing attribute that is still empty.
    void SetAttribute(const std::string& attributeKey, const std::string& newValue);
    void UpdateRelatedObjectId(const core::Guid& relatedObjectUid);
    // Copies "B_FLOCNUMBER" from the related element once its attributes are looked up.
    void SetFlocNumberDelayed();
    // Copies "SketchItemDescription" and "SketchItem_TAGID" from the related element into those attributes
    // while they are empty (what the user typed stays).
    void SetAttributesFromRelatedObject(bool clearOldData);
    // Fills the descriptor's custom attribute values once the item's attributes are looked up; counted in
    // ReceivingCustomAttributeJobs until then.
    void SerializeCustomAttributes(const std::shared_ptr<CustomSymbolDescriptor>& descriptor) const;
    // The custom values a saved symbol had, set again by its "SP_ID".
    void UpdateCustomAttributes(const CustomSymbolDescriptor& descriptor) const;

    // Whether the identifier is an element drawn on the sheet itself (sketch items are not): of the
    // sheets' storage, or of the sketch storage without a sketch item (what the sheets' storage did not
    // know when the sheet was read).
    static bool IsSorviPidElement(const std::optional<ElementIdentifier>& selectElementId);
    // A new symbol refers to the sheet element under the pointer, when there is one.
    static void InitializeRelatedObjectUid(CustomSymbolDescriptor& descriptor);

    // Serialisations whose custom attribute values are still being looked up; saving a sketch waits until
    // none is left. Main thread only.
    static inline int ReceivingCustomAttributeJobs = 0;

    // The model-relative path a symbol reference may be read from: separators made "/", and only a path
    // inside the catalogue folder (a legacy location is cut to the part from that folder on). None for an
    // absolute path, another scheme or host, a ".." step or a location outside the catalogue.
    static std::optional<std::string> SafeSymbolPath(std::string_view source);

private:
    // Looks up the related element's attributes; `use` runs with them while the symbol lives.
    void LookUpRelated(const ElementIdentifier& related,
                       std::function<void(CustomSymbolItem&, const attributes::AttributeValues&)> use);

    core::Guid _relatedObjectUid;
    std::map<std::string, core::Event<const std::optional<std::string>&>::Token> _watched;
};

class CustomSymbolFactory final : public GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;
    // Arranges a loaded symbol: the pivot, the leader point, the colours, the parts under its first path
    // and its default attributes; then `Created` is set.
    static void CreateItem(CustomSymbolItem& item, bool focusRelatedObject);

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
    // Asks for the symbol file; the item is arranged when it has been read.
    void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

}  // namespace qzr::pid::sketch
