#pragma once

// Every live sketch item is made by the factory of its type from a descriptor: when a sketch is loaded,
// when undo restores an item, when a copy is pasted and when the user draws a new one (from a standard
// descriptor). The common factory registers the item in the sketch element storage, sets the common
// fields, the layer, the colour and the attributes, builds the display line path and places the item;
// each type's factory makes the item object and sets its own fields and geometry.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "engine/scene/Component.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/sketch/SketchDescriptors.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/ViewerServices.h"

namespace qzr::pid {
struct CustomSymbolItem;
class SorviPidView;
}  // namespace qzr::pid

namespace qzr::pid::sketch {

class BaseSketchItem;
class IActiveLayerDisplay;
class ILayerNameField;
class SorviPidLayerItem;
class SorviPidSketchController;

// The sketch items of one open sheet, in the order they were made; a component on the view's object.
class SorviPidSketchItems final : public engine::Component {
public:
    // The list of the view, made on first use.
    static SorviPidSketchItems& Of(SorviPidView& view);
    const std::vector<BaseSketchItem*>& Items() const { return _items; }
    // The layer items among them, in the same order.
    const std::vector<SorviPidLayerItem*>& Layers() const { return _layers; }
    void Add(BaseSketchItem* item);
    void Remove(BaseSketchItem* item);
    // The live item of the identifier, or none; for line paths that are not under their item's object
    // (a comment's leader line).
    BaseSketchItem* ItemOf(const model::elements::ElementIdentifier& id) const;

private:
    std::vector<BaseSketchItem*> _items;
    std::vector<SorviPidLayerItem*> _layers;
};

class ISketchItemFactory {
public:
    virtual ~ISketchItemFactory() = default;
    // None when the type's factory makes no item from the descriptor.
    virtual BaseSketchItem* CreateSketchItem(BaseDescriptor& descriptor) = 0;
    // An item from a standard descriptor; `callback` may adjust the descriptor first.
    virtual BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) = 0;
};

class GenericSketchItemFactory : public ISketchItemFactory {
public:
    BaseSketchItem* CreateSketchItem(BaseDescriptor& descriptor) override;

protected:
    // The current sheet; creation fails without one.
    static SorviPidView& View();
    // A new object for an item under the current sheet's element container.
    static engine::SceneObject& CreateItemObject(const char* name);
    // The same as a rectangle of no size: the line paths below it are placed from its corner, which then
    // is the item's own position, where its vertices and their pick outlines count from.
    static engine::SceneObject& CreateItemObjectOfNoSize(const char* name);
    // The item object under the sheet's element container, with the type's item component.
    virtual BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) = 0;
    virtual void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item);
    virtual void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item);
    // Gives a new item the default attributes when its descriptor holds no attribute values.
    static void AddDefaultAttributes(const BaseDescriptor& descriptor, BaseSketchItem& item);
};

// What the sheets' comments, which the annotations keep, tell the sketch items: their installer
// registers it in the service registry.
class ISheetCommentItems {
public:
    virtual ~ISheetCommentItems() = default;
    // The sheet element whose comment is selected in the comments of the current sheet, if any.
    virtual std::optional<model::elements::ElementIdentifier> SelectedCommentElement() const = 0;
    // Deletes an item that the sheet's sketch does not keep itself (a sheet comment, with its tree object)
    // and says whether it did; the sheet's undo history leaves such an item out.
    virtual bool DeleteItemKeptElsewhere(BaseSketchItem& item) = 0;
};

// What the factories reach beyond the sheet. The P&ID installer makes them and registers them in the
// service registry; the factories read the registered ones.
struct SketchItemServices {
    // What the items and the sheets' sketch editing reach of the program: the message bus, the GUI state,
    // the executor and the window's boxes (none: nothing is told or asked).
    ViewerServices Program;
    // Every sketch of every sheet (none: the items belong to no sketch).
    SorviPidSketchController* Sketches = nullptr;
    // What the annotations and the window's sketch group register on their own time, asked for each
    // time it is used: the sheet comments, the label of the active layer and the field of a layer's name.
    std::function<ISheetCommentItems*()> SheetComments;
    std::function<IActiveLayerDisplay*()> ActiveLayer;
    std::function<ILayerNameField*()> LayerNameField;
    // The element stores items register in and take their ids from (none: items get no ids).
    SorviPidStores Stores;
    // The sheet new items go on (the viewer's current view by default).
    std::function<SorviPidView*()> CurrentView;
    // The repository item attribute stores register with (one of the factory's own when unset).
    std::shared_ptr<attributes::ChangeableAttributeRepository> AttributeRepository;
    // Called with each new item's descriptor (the configuration in edit mode collects it).
    std::function<void(const std::shared_ptr<BaseDescriptor>&)> DescriptorCreated;
    // Called for a new item whose descriptor holds no attribute values (it gets the default attributes).
    std::function<void(BaseSketchItem&)> AddDefaultAttributes;
    // The layer item for a layer name (none without layers).
    std::function<SorviPidLayerItem*(SorviPidView&, const std::optional<std::string>&)> FindLayer;
    // Empties the undo history of the sheet's sketch editing (after a restore or a layer deletion).
    std::function<void(SorviPidView&)> ClearUndoHistory;
    // Reads the symbol file at the model-relative path into `target` on the current sheet, then calls
    // `loaded`; nothing is called when the file can't be fetched or read (the reader reports it).
    std::function<void(const std::string& path, std::shared_ptr<pid::CustomSymbolItem> target,
                       std::function<void()> loaded)>
        LoadCustomSymbol;
    // Looks up the attribute values of one element of the sheets (attribute source SorviPid) as a job:
    // with its custom values and with its changeable values when asked. `done` runs once, on the main
    // thread, with the element's values, or with none when nothing was found or the lookup failed.
    using AttributesFound = std::function<void(std::optional<attributes::AttributeValues>)>;
    std::function<void(const model::elements::ElementIdentifier& element, bool customAttributes,
                       bool changeableAttributes, AttributesFound done)>
        LookupAttributes;
    // Whether the automatic labels of the sheet at a path are switched on (none: off everywhere).
    std::function<bool(const std::string& sheetPath)> AutomaticLabelsOn;

    ISheetCommentItems* Comments() const { return SheetComments ? SheetComments() : nullptr; }
    IActiveLayerDisplay* LayerLabel() const { return ActiveLayer ? ActiveLayer() : nullptr; }
    ILayerNameField* NameField() const { return LayerNameField ? LayerNameField() : nullptr; }
};

// Changes the registered item services for as long as it lives (one creation, a restore, a test) and puts
// every field back as it found it when it goes, on every path out. With none registered it registers
// services of its own, empty, for that while. An attribute repository the factory made meanwhile stays.
class ScopedSketchItemServices {
public:
    ScopedSketchItemServices();
    ~ScopedSketchItemServices();
    ScopedSketchItemServices(const ScopedSketchItemServices&) = delete;
    ScopedSketchItemServices& operator=(const ScopedSketchItemServices&) = delete;

    SketchItemServices& operator*() const { return *_services; }
    SketchItemServices* operator->() const { return _services; }

private:
    std::shared_ptr<SketchItemServices> _own;
    SketchItemServices* _services = nullptr;
    SketchItemServices _saved;
};

class SketchItemFactory {
public:
    // A type without a factory is a NotImplementedError "No factory found for " and the type name.
    static ISketchItemFactory& GetFactory(SketchItemType type);
    static void Register(SketchItemType type, std::shared_ptr<ISketchItemFactory> factory);
    static BaseSketchItem* CreateSketchItem(BaseDescriptor& descriptor);
    template <typename T>
    static T* CreateSketchItem(BaseDescriptor& descriptor) {
        return dynamic_cast<T*>(CreateSketchItem(descriptor));
    }
    // A descriptor of class D for `type` with the standard values of a new item.
    template <typename D>
    static std::shared_ptr<D> CreateStandardDescriptor(SketchItemType type) {
        auto descriptor = std::make_shared<D>();
        ApplyStandardValues(*descriptor, type);
        return descriptor;
    }
    static void ApplyStandardValues(BaseDescriptor& descriptor, SketchItemType type);

    // The registered services, or services with nothing set while none are registered.
    static const SketchItemServices& Services();
    // The attributes every new item of a sheet has: "SP_ID" (its Guid, 32 upper-case hexadecimal digits,
    // read-only), "Name" (its type and number, "Circle 12"; editable), "SketchItem" ("true", read-only)
    // and "Drawing_NAME" (its sheet's display name, read-only, when it has a sheet); none of them can be
    // deleted. A comment gets none of them: an isolation point gets "IsolationPoint_ID" (its Guid) and
    // "ConnectedItemId" (the Guid of the element it marks), both read-only and in the same form, and other
    // comments nothing. The start-up wiring makes this the default of new items.
    static void AddStandardAttributes(BaseSketchItem& item);
    // The installed attribute lookup (`done` runs at once with none where none is installed).
    static void LookupAttributes(const model::elements::ElementIdentifier& element, bool customAttributes,
                                 bool changeableAttributes, SketchItemServices::AttributesFound done);
    // The registered repository; the factory makes it on first use when the services hold none. An item
    // made while no services are registered gets a repository of its own.
    static std::shared_ptr<attributes::ChangeableAttributeRepository> AttributeRepository();
    static SorviPidView* CurrentView();
};

class RectangleFactory final : public GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

class CircleFactory final : public GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

class TextFactory final : public GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
    void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

// Layers: their objects hold the items placed on them. A new layer is the selected one.
class SorviPidLayerFactory final : public GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

}  // namespace qzr::pid::sketch
