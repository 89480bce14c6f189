/*
 * Turns descriptors into sketch items on the open P&ID sheet and keeps the list of items each
 * sheet has. SketchItemFactory picks a factory by the descriptor's type; GenericSketchItemFactory
 * then runs the fixed order of making the object, listing it, transferring the descriptor's values
 * and finishing it on the sheet. The factories for single kinds override some of those steps. The
 * current view, stores, layer lookup and attribute defaults come from the shared
 * SketchItemServices, with fallbacks for several of them when nothing is registered. The order
 * matters: the id must be known before attributes are built, and vertices must exist before the
 * line is drawn.
 */
#include "pid/sketch/SketchItemFactory.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>

#include "attributes/custom/CustomAttributeStore.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/BreakLineItem.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/EquipmentItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/sketch/ValveItem.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

// The list is a component on the view's own scene object, added at the first request, so each view
// has its own and later calls find the same one.
SorviPidSketchItems& SorviPidSketchItems::Of(SorviPidView& view) {
    if (auto* list = view.GetComponent<SorviPidSketchItems>()) {
        return *list;
    }
    return *view.sceneObject().AddComponent<SorviPidSketchItems>();
}

// Layers go into a second list as well, so both must be kept in step with Remove. There is no
// check for duplicates: an item added twice is listed twice.
void SorviPidSketchItems::Add(BaseSketchItem* item) {
    _items.push_back(item);
    if (auto* layer = dynamic_cast<SorviPidLayerItem*>(item)) {
        _layers.push_back(layer);
    }
}

// Walks the list and gives the first live match. The empty id is refused at once because an item
// still being created is already listed before it has its id, and would otherwise be found by it.
BaseSketchItem* SorviPidSketchItems::ItemOf(const ElementIdentifier& id) const {
    if (id == ElementIdentifier::Empty) {
        return nullptr;
    }
    for (BaseSketchItem* item : _items) {
        if (item != nullptr && !item->isDestroyed() && item->ElementId == id) {
            return item;
        }
    }
    return nullptr;
}

// Takes out each entry for the item. Call it while the item is still whole: once its destructor
// has reached the base class, the cast no longer sees a layer and the entry in the layer list
// would stay.
void SorviPidSketchItems::Remove(BaseSketchItem* item) {
    std::erase(_items, item);
    if (auto* layer = dynamic_cast<SorviPidLayerItem*>(item)) {
        std::erase(_layers, layer);
    }
}

namespace {

// Built at first use and not at program start, so Register can be called from another file's
// static initialisation without depending on the order. Types without an entry here, such as
// Comment, need a Register call before they can be made.
std::map<SketchItemType, std::shared_ptr<ISketchItemFactory>>& Registry() {
    static std::map<SketchItemType, std::shared_ptr<ISketchItemFactory>> factories = [] {
        std::map<SketchItemType, std::shared_ptr<ISketchItemFactory>> out;
        out[SketchItemType::Circle] = std::make_shared<CircleFactory>();
        out[SketchItemType::Rectangle] = std::make_shared<RectangleFactory>();
        out[SketchItemType::Routing] = std::make_shared<RoutingFactory>();
        out[SketchItemType::Text] = std::make_shared<TextFactory>();
        out[SketchItemType::SorviPidLayer] = std::make_shared<SorviPidLayerFactory>();
        out[SketchItemType::Valve] = std::make_shared<ValveFactory>();
        out[SketchItemType::Equipment] = std::make_shared<EquipmentFactory>();
        out[SketchItemType::CustomSymbol] = std::make_shared<CustomSymbolFactory>();
        out[SketchItemType::BreakLine] = std::make_shared<BreakLineFactory>();
        return out;
    }();
    return factories;
}

// Finds the rectangle under which items are placed. A sheet without an element container or
// without such a rectangle cannot hold items, so this throws and callers need no null check.
engine::RectTransform& ContainerRoot(SorviPidView& view) {
    auto* root = view.ElementContainer != nullptr
                     ? view.ElementContainer->GetComponentInChildren<engine::RectTransform>(true)
                     : nullptr;
    if (root == nullptr) {
        throw base::InvalidOperationError("The sheet has no element container to draw sketch items in");
    }
    return *root;
}

// An item's object is a rectangle of no size: the line paths and texts below it are placed from its
// corner, which then is the item's own position, where its vertices and their pick outlines count from.
engine::SceneObject& NewObject(SorviPidView& view, const char* name) {
    engine::RectTransform* object = engine::Canvas::CreateObject(name, ContainerRoot(view).sceneObject());
    object->setSizeDelta({0, 0});
    return object->sceneObject();
}

// Makes the object of no size and puts the item component T on it; the object belongs to the
// scene, and the pointer is only a view of it.
template <typename T>
T* NewItemObject(SorviPidView& view, const char* name) {
    return NewObject(view, name).AddComponent<T>();
}

// Items on a layer hang below the layer's object, others directly below the container root.
// Item.Layer must be settled before this is asked.
engine::SceneObject& ItemParent(SorviPidView& view, BaseSketchItem& item) {
    return item.Layer != nullptr ? item.Layer->sceneObject() : ContainerRoot(view).sceneObject();
}

}  // namespace

// Opens a scope in which the services may be changed freely. If some are registered, their values
// are copied for the way back; if none are, a set of its own is registered and the destructor
// takes it away again.
ScopedSketchItemServices::ScopedSketchItemServices()
    : _services(core::InstanceLocator::Resolve<SketchItemServices>()) {
    if (_services == nullptr) {
        _own = std::make_shared<SketchItemServices>();
        _services = _own.get();
        core::InstanceLocator::RegisterInstance(_own, false);
    }
    _saved = *_services;
}

ScopedSketchItemServices::~ScopedSketchItemServices() {
    // The services exist only because of this scope, so there are no earlier values to put back.
    if (_own) {
        core::InstanceLocator::UnregisterInstance(_own.get());
        return;
    }
    // A repository made during the scope is kept if there was none before. Dropping it would make
    // the next AttributeRepository call create a second one, and items made before and after would
    // no longer share their attributes.
    if (!_saved.AttributeRepository) {
        _saved.AttributeRepository = std::move(_services->AttributeRepository);
    }
    *_services = std::move(_saved);
}

// Gives an empty set when none is registered, so callers can test the single functions in it
// without first asking whether there are services. The reference is to the live registered object,
// not to a copy.
const SketchItemServices& SketchItemFactory::Services() {
    if (const SketchItemServices* registered = core::InstanceLocator::Resolve<SketchItemServices>()) {
        return *registered;
    }
    static const SketchItemServices none;
    return none;
}

// Without a registered lookup the callback is still called, with no value, so a caller waiting for
// the answer is not left hanging. An empty callback is skipped in that case.
void SketchItemFactory::LookupAttributes(const model::elements::ElementIdentifier& element,
                                         bool customAttributes, bool changeableAttributes,
                                         SketchItemServices::AttributesFound done) {
    if (const auto& lookup = Services().LookupAttributes) {
        lookup(element, customAttributes, changeableAttributes, std::move(done));
    } else if (done) {
        done(std::nullopt);
    }
}

// Made at the first request and then kept in the services, so items share one repository. With no
// services registered there is nowhere to keep it, and each call gives a new one: two items made
// that way do not share.
std::shared_ptr<attributes::ChangeableAttributeRepository> SketchItemFactory::AttributeRepository() {
    const auto make = [] {
        return std::make_shared<attributes::ChangeableAttributeRepository>(
            std::make_shared<attributes::CustomAttributeStore>(model::AttributeSource::SorviPid));
    };
    SketchItemServices* services = core::InstanceLocator::Resolve<SketchItemServices>();
    if (services == nullptr) {
        return make();
    }
    if (!services->AttributeRepository) {
        services->AttributeRepository = make();
    }
    return services->AttributeRepository;
}

// A registered provider has the last word, even when it answers null; SorviPidView::Current is
// asked only when there is no provider.
SorviPidView* SketchItemFactory::CurrentView() {
    if (const auto& provider = Services().CurrentView) {
        return provider();
    }
    return SorviPidView::Current();
}

// Throws both for a type that was never registered and for one registered with a null factory, so
// the returned reference can be used without a check.
ISketchItemFactory& SketchItemFactory::GetFactory(SketchItemType type) {
    auto& registry = Registry();
    auto it = registry.find(type);
    if (it == registry.end() || !it->second) {
        throw base::NotImplementedError("No factory found for " + SketchItemTypeName(type));
    }
    return *it->second;
}

// Replaces a factory already registered for the type, the built-in ones included.
void SketchItemFactory::Register(SketchItemType type, std::shared_ptr<ISketchItemFactory> factory) {
    Registry()[type] = std::move(factory);
}

// The choice goes by the Type value, not by the descriptor's class. The two have to agree: the
// layer factory throws on a descriptor of another class, while the rectangle, circle and text
// factories leave the item's own default values in place.
BaseSketchItem* SketchItemFactory::CreateSketchItem(BaseDescriptor& descriptor) {
    return GetFactory(descriptor.Type).CreateSketchItem(descriptor);
}

void SketchItemFactory::ApplyStandardValues(BaseDescriptor& descriptor, SketchItemType type) {
    descriptor.Type = type;
    // An empty Guid marks a new item. Creation registers it and writes the Guid it got back into
    // the descriptor.
    descriptor.ObjectId = core::Guid();
    descriptor.Color = math::types::Color(0, 0, 0, 1);
    SorviPidView* view = CurrentView();
    // Taken from the open sheet if there is one, so new items match its lines; 1.0 allows a
    // descriptor to be filled with no sheet open.
    descriptor.LineThickness =
        view != nullptr && view->UiElementFactory != nullptr ? view->UiElementFactory->LineThickness : 1.0F;
    descriptor.Visible = true;
    // The properties are present but empty, which AddDefaultAttributes treats like none, so the
    // new item gets its default attributes.
    descriptor.DynamicProperties.emplace(false);
}

SorviPidView& GenericSketchItemFactory::View() {
    SorviPidView* view = SketchItemFactory::CurrentView();
    if (view == nullptr) {
        throw base::InvalidOperationError("No P&ID sheet is open to draw sketch items on");
    }
    return *view;
}

// For items whose vertices count from their own position, as with NewObject above.
engine::SceneObject& GenericSketchItemFactory::CreateItemObjectOfNoSize(const char* name) {
    return NewObject(View(), name);
}

// Keeps the size that CreateObject gives, unlike CreateItemObjectOfNoSize.
engine::SceneObject& GenericSketchItemFactory::CreateItemObject(const char* name) {
    return engine::Canvas::CreateObject(name, ContainerRoot(View()).sceneObject())->sceneObject();
}

// Runs the steps shared by the kinds, which override the steps and not this order. A null from
// CreateSceneObject ends it before anything is listed or registered.
BaseSketchItem* GenericSketchItemFactory::CreateSketchItem(BaseDescriptor& descriptor) {
    SorviPidView& view = View();
    BaseSketchItem* item = CreateSceneObject(descriptor);
    if (item == nullptr) {
        return nullptr;
    }
    item->DrawingFactor = BaseSketchItem::ReferenceDrawingFactor;
    item->SetView(&view);
    SorviPidSketchItems::Of(view).Add(item);
    TransferDescriptorValues(descriptor, *item);
    // The name contains the ElementId, which is first known after the transfer.
    item->sceneObject().setName(SketchItemTypeName(descriptor.Type) + item->ElementId.ToString());
    FinishCreation(descriptor, *item);
    // Told once the descriptor carries the item's registered Guid.
    if (const auto& created = SketchItemFactory::Services().DescriptorCreated) {
        // A descriptor not owned by a shared_ptr, such as one on the stack, gives nothing to lock;
        // the item is made all the same, but the listener is not told.
        if (auto shared = descriptor.weak_from_this().lock()) {
            created(shared);
        }
    }
    return item;
}

// Gives the item its identity first, then its place, layer, colour and attributes. Overrides call
// this before their own part and build their vertices afterwards.
void GenericSketchItemFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    item.Drawing = view.Drawing();
    // A Guid the view already knows keeps its ElementId, so an item made again from a saved
    // descriptor is the same element as before.
    if (!descriptor.ObjectId.IsEmpty()) {
        item.ElementId = view.GetId(descriptor.ObjectId);
    }
    const SorviPidStores& stores = SketchItemFactory::Services().Stores;
    SorviPidSketchElementStorage* storage = stores.SketchElements();
    if (item.ElementId == ElementIdentifier::Empty) {
        if (storage == nullptr) {
            throw base::InvalidOperationError("No element registry holds the sketch items of the sheet");
        }
        // With no Guid the storage makes a new identity; with one it registers the item under that
        // Guid. The second case keeps a saved item recognisable when the view does not know it
        // yet.
        item.ElementId = descriptor.ObjectId.IsEmpty()
                             ? storage->RegisterNewSketch(&item, item.Drawing, stores.Elements())
                             : storage->RegisterSketch(descriptor.ObjectId, &item, item.Drawing);
    }
    descriptor.ObjectId = item.ObjectId();
    // An id that was found and not newly registered may still point to an earlier object, so the
    // storage is told which item now stands for it. Ids from other sources are left alone.
    if (item.ElementId.Source == model::elements::ElementSource::SorviPidSketch && storage != nullptr) {
        storage->UpdateRelationship(item.ElementId, &item, item.Drawing);
    }
    item.LineThickness = descriptor.LineThickness;
    // These two kinds do not get their position and rotation from this step.
    if (descriptor.Type != SketchItemType::BreakLine && descriptor.Type != SketchItemType::TextMarker) {
        item.SetPosition(descriptor.Position);
        item.SetRotation(descriptor.Rotation);
    }
    if (const auto& findLayer = SketchItemFactory::Services().FindLayer) {
        item.Layer = findLayer(view, descriptor.LayerName);
    } else if (auto* layers = SorviPidLayerManager::GetLayerManager(&view)) {
        item.Layer = layers->GetLayer(descriptor.LayerName);
    }
    // A layer is already in the sheet's list with its name when the lookup runs, so it can be
    // found as its own layer. Left that way, it would take its colour from itself and could be
    // asked to hang below itself.
    if (item.Layer == &item) {
        item.Layer = nullptr;
    }
    item.SetName(descriptor.Name);
    item.Type = descriptor.Type;
    // A layer's colour goes before the descriptor's own; the descriptor's colour counts when there
    // is no layer.
    item.Color = item.Layer != nullptr ? item.Layer->Color : descriptor.Color;
    // The item keeps a share of the repository its store is built on. ElementId must be final
    // here, since the store is created for that id.
    item.AttributeRepository = SketchItemFactory::AttributeRepository();
    item.AttributeStore =
        std::make_unique<attributes::ElementAttributeStore>(*item.AttributeRepository, item.ElementId);
    if (descriptor.DynamicProperties) {
        for (const auto& [key, value] : *descriptor.DynamicProperties) {
            auto& provider = item.AttributeStore->CreateAttribute(key);
            provider.SetValueSilently(value);
            const DynamicPropertiesSetting* setting = descriptor.DynamicPropertiesSettings
                                                          ? descriptor.DynamicPropertiesSettings->Find(key)
                                                          : nullptr;
            // An attribute without a setting can be deleted and edited. With a setting, both flags
            // come from it.
            provider.SetDeletable(setting != nullptr ? setting->Deletable : true);
            provider.Definition().ReadOnly = setting != nullptr && setting->ReadOnly;
        }
    }
    // Registered after the loop, so the saved attributes are in place when the repository learns
    // of the store.
    item.AttributeStore->RegisterToRepository();
}

// Draws the outline from the vertices, puts the item in its place in the scene and enters its line
// path in the container. Items inside another item take a shorter way: they get no id on their
// path, no container entry and no default attributes.
void GenericSketchItemFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    engine::RectTransform& root = ContainerRoot(view);
    // The Translate below adds to the place the item already has. For a descriptor at (60, 40),
    // starting from zero gives (60, 40), while starting from a position already set would give
    // (120, 80).
    item.transform().setLocalPosition({0, 0, 0});
    // A thickness of 0 means that of the sheet. The item's own value stays 0; just the drawn line
    // gets the replacement.
    const float thickness = item.LineThickness == 0.0F && view.UiElementFactory != nullptr
                                ? view.UiElementFactory->LineThickness
                                : item.LineThickness;
    if (view.UiElementFactory != nullptr) {
        item.LinePath =
            view.UiElementFactory->CreateSketchLinePath(item.Vertices, root, item.Color, thickness, {});
    }
    if (item.LinePath != nullptr) {
        item.LinePath->sceneObject().SetParent(&item.sceneObject(), false);
    }
    const bool nested = item.Parent() != nullptr;
    if (!nested) {
        if (item.LinePath != nullptr) {
            // The id on the path is what links the drawn line to the item.
            if (auto* ids = item.LinePath->GetComponent<SorviPidIdContainer>()) {
                ids->SetId(item.ElementId);
            }
        }
        item.sceneObject().SetParent(&ItemParent(view, item), false);
    } else if (item.LinePath != nullptr && view.ElementContainer != nullptr) {
        // The path of a nested item is taken out of the container and loses its highlighter, so it
        // does not act as an element of its own beside its parent.
        view.ElementContainer->RemoveLinePath(item.LinePath);
        SorviPidUtilities::RemoveHighlighter(item.LinePath->sceneObject());
    }
    item.transform().Translate({descriptor.Position.x, descriptor.Position.y, 0}, engine::Space::Self);
    if (descriptor.Rotation != Vector3()) {
        item.SetRotation(descriptor.Rotation);
    }
    if (!nested && item.LinePath != nullptr && view.ElementContainer != nullptr) {
        // The id may already have a path on the sheet, when the descriptor carries the Guid of
        // something drawn before. The old one is removed first, so the container does not hold two
        // paths for one id.
        if (SorviPidLinePath* old = view.ElementContainer->GetPath(item.ElementId);
            old != nullptr && old != item.LinePath) {
            view.ElementContainer->RemoveLinePath(old);
            SorviPidUtilities::RemoveHighlighter(old->sceneObject());
        }
        view.ElementContainer->AddLinePath(item.LinePath);
    }
    if (nested) {
        return;
    }
    // A routing made from an existing line path gets no defaults when it names both the path and a
    // midpoint. A midpoint of exactly (0, 0) counts as not given, and the defaults are then added.
    if (descriptor.Type == SketchItemType::Routing) {
        const auto* routing = dynamic_cast<const RoutingDescriptor*>(&descriptor);
        if (routing != nullptr && !routing->ConvertedLinePathObjectId.IsEmpty() &&
            routing->ConvertedLinePathMidpoint != Vector2()) {
            return;
        }
    }
    AddDefaultAttributes(descriptor, item);
}

// Adds defaults only to an item that brought no attributes of its own: a descriptor with even one
// saved property keeps what it has. Nothing happens when no service supplies defaults.
void GenericSketchItemFactory::AddDefaultAttributes(const BaseDescriptor& descriptor, BaseSketchItem& item) {
    if ((!descriptor.DynamicProperties || descriptor.DynamicProperties->empty()) &&
        SketchItemFactory::Services().AddDefaultAttributes) {
        SketchItemFactory::Services().AddDefaultAttributes(item);
    }
}

// Fills in the fixed attributes of an item, creating its store if it has none. An isolation point
// comment gets a short set of its own, any other comment gets nothing, and the remaining kinds get
// the full set.
void SketchItemFactory::AddStandardAttributes(BaseSketchItem& item) {
    std::shared_ptr<const CommentDescriptor> comment;
    if (item.Type == SketchItemType::Comment) {
        comment = std::dynamic_pointer_cast<const CommentDescriptor>(item.Serialize());
        // From here on a non-null comment means an isolation point, which the branch below relies
        // on.
        if (!comment || !comment->IsIsolationPoint) {
            return;
        }
    }
    if (!item.AttributeStore) {
        if (!item.AttributeRepository) {
            item.AttributeRepository = AttributeRepository();
        }
        item.AttributeStore =
            std::make_unique<attributes::ElementAttributeStore>(*item.AttributeRepository, item.ElementId);
    }
    // Attributes made here cannot be deleted by the user; whether they can be edited is chosen per
    // attribute.
    const auto create = [&item](const std::string& key, const std::string& value, bool readOnly) {
        auto& provider = item.AttributeStore->CreateAttribute(key);
        provider.Definition().ReadOnly = readOnly;
        provider.SetValue(value);
        provider.SetDeletable(false);
    };
    // An empty Guid becomes an empty text, so a comment tied to no item shows a blank
    // ConnectedItemId.
    const auto uidText = [](const core::Guid& uid) {
        return uid.IsEmpty() ? std::string() : base::Ascii::Upper(uid.ToString("N"));
    };
    if (comment) {
        create("IsolationPoint_ID", uidText(item.ObjectId()), true);
        create("ConnectedItemId", uidText(comment->RelatedObjectUid), true);
        item.AttributeStore->RegisterToRepository();
        return;
    }
    create("SP_ID", uidText(item.ObjectId()), true);
    // "SorviPidSketch 12" names the item's number; the type's name says what it is.
    std::string number = item.ElementId.ToString();
    // Traced for "SorviPidSketch 12": the first part leaves "Sketch 12", the second leaves " 12".
    // The space stays and separates the type's name from the number in the Name attribute.
    for (const std::string_view part : {std::string_view("SorviPid"), std::string_view("Sketch")}) {
        for (auto at = number.find(part); at != std::string::npos; at = number.find(part)) {
            number.erase(at, part.size());
        }
    }
    // Name is the one attribute of this set that stays editable.
    create("Name", SketchItemTypeName(item.Type) + number, false);
    create("SketchItem", "true", true);
    if (item.Drawing) {
        // A drawing without a display name gives an empty value; an item without a drawing does
        // not get the attribute.
        create("Drawing_NAME", item.Drawing->DisplayName.value_or(std::string()), true);
    }
    item.AttributeStore->RegisterToRepository();
}

// Rectangle.

BaseSketchItem* RectangleFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

BaseSketchItem* RectangleFactory::CreateSceneObject(BaseDescriptor&) {
    return NewItemObject<RectangleItem>(View(), "Rectangle");
}

// The vertices have to be ready when this returns, because FinishCreation draws the line path from
// them. Width and height must therefore be set before BuildVertices.
void RectangleFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& rectangle = dynamic_cast<RectangleItem&>(item);
    if (const auto* d = dynamic_cast<const RectangleDescriptor*>(&descriptor)) {
        rectangle.Width = d->Width;
        rectangle.Height = d->Height;
    }
    rectangle.AllowAddToRouting = rectangle.AllowSnap = rectangle.AllowRotate = true;
    rectangle.BuildVertices(View().DrawingFactor);
}

// Circle.

BaseSketchItem* CircleFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle);
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

BaseSketchItem* CircleFactory::CreateSceneObject(BaseDescriptor&) {
    return NewItemObject<CircleItem>(View(), "Circle");
}

// Works like the rectangle's, with the radius setting the outline, but a circle does not allow
// rotation.
void CircleFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& circle = dynamic_cast<CircleItem&>(item);
    if (const auto* d = dynamic_cast<const CircleDescriptor*>(&descriptor)) {
        circle.Radius = d->Radius;
    }
    circle.AllowAddToRouting = circle.AllowSnap = true;
    circle.AllowRotate = false;
    circle.BuildVertices(View().DrawingFactor);
}

// Text.

BaseSketchItem* TextFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<TextDescriptor>(SketchItemType::Text);
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

BaseSketchItem* TextFactory::CreateSceneObject(BaseDescriptor&) {
    return NewItemObject<TextItem>(View(), "Text");
}

void TextFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& text = dynamic_cast<TextItem&>(item);
    if (const auto* d = dynamic_cast<const TextDescriptor*>(&descriptor)) {
        text.FontSize = d->FontSize;
        text.FontName = d->FontName;
        text.TextContent = d->TextContent;
        text.ParentUid = d->ParentUid;
    }
}

// Replaces the base step altogether: a text has no line path and gets no default attributes here.
// It builds the graphic, places the item and, for a text that belongs to another element, hangs it
// below that element.
void TextFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    auto& textItem = dynamic_cast<TextItem&>(item);
    // The name is kept and set again below, so that the item still carries its type and id after
    // CreateText has worked on the same object.
    const std::string name = item.sceneObject().name();
    const float quality = view.UiElementFactory != nullptr ? view.UiElementFactory->TextQualityFactor : 1.0F;
    Lintava::Text text = textItem.CreateText(quality);
    text.Uid = item.ObjectId().ToString("D");
    engine::RectTransform& root = ContainerRoot(view);
    engine::TextGraphic* shown = nullptr;
    // An empty text gets no graphic. The variable shown then stays null, which also skips the part
    // below that ties the text to its parent.
    if (view.UiElementFactory != nullptr && !textItem.TextContent.value_or(std::string()).empty()) {
        // A text graphic already on the item is used again, so the object does not end up with
        // two.
        engine::TextGraphic* own = item.GetComponent<engine::TextGraphic>();
        if (own == nullptr) {
            own = item.sceneObject().AddComponent<engine::TextGraphic>(view.UiElementFactory->Fonts());
        }
        shown = view.UiElementFactory->CreateText(text, root, own, 1.0F);
        if (shown != nullptr) {
            shown->setColor(item.Color);
        }
    }
    // For texts the descriptor's LineThickness field carries the line spacing.
    textItem.LineSpacing = descriptor.LineThickness;
    item.sceneObject().setName(name);
    item.sceneObject().SetParent(&ItemParent(view, item), false);
    if (auto* rect = item.GetComponent<engine::RectTransform>()) {
        rect->setAnchoredPosition(descriptor.Position);
    }
    item.transform().setLocalPosition({descriptor.Position.x, descriptor.Position.y, 0});
    // The parent is found by its Guid. If it has both texts and a line path, the path is set last
    // and wins; if it has neither, the text stays below its layer or the container root.
    if (!textItem.ParentUid.IsEmpty() && shown != nullptr && view.ElementContainer != nullptr) {
        const ElementIdentifier id = view.GetId(textItem.ParentUid);
        SorviPidUtilities::RemoveHighlighter(item.sceneObject());
        if (const auto* texts = view.ElementContainer->GetTexts(id); texts != nullptr && !texts->empty()) {
            item.sceneObject().SetParent(&texts->front()->sceneObject(), true);
        }
        if (SorviPidLinePath* path = view.ElementContainer->GetPath(id)) {
            item.sceneObject().SetParent(&path->sceneObject(), true);
        }
        // The text now hangs on its parent, so its graphic is taken out of the container's texts
        // for the parent's id.
        view.ElementContainer->RemoveText(shown, id);
    }
}

// Layer.

BaseSketchItem* SorviPidLayerFactory::CreateStandardItem(
    const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<SorviPidLayerDescriptor>(SketchItemType::SorviPidLayer);
    descriptor->Visible = true;
    descriptor->IsActive = true;
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

// Colour, name and active state are set before the base transfer, so the layer already has its
// name when layers are looked up there. The cast comes before the object is made: a descriptor of
// another class throws and leaves no object in the scene.
BaseSketchItem* SorviPidLayerFactory::CreateSceneObject(BaseDescriptor& descriptor) {
    const auto& info = dynamic_cast<const SorviPidLayerDescriptor&>(descriptor);
    auto* layer = NewItemObject<SorviPidLayerItem>(View(), "Layer");
    layer->Color = info.Color;
    layer->SetName(info.Name);
    layer->IsActive = info.IsActive;
    return layer;
}

// Does not call the base step, so a layer draws no line and gets no default attributes. It sits at
// the origin directly below the container root, which lets the items below it keep sheet
// coordinates.
void SorviPidLayerFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    auto& layer = dynamic_cast<SorviPidLayerItem&>(item);
    layer.sceneObject().SetParent(&ContainerRoot(view).sceneObject(), false);
    layer.transform().setLocalPosition({0, 0, 0});
    layer.SetVisible(descriptor.Visible);
    if (auto* manager = SorviPidLayerManager::GetLayerManager(&view)) {
        // A newly made layer is reported to the manager as the selected one. The general notice
        // after it is sent even when the sheet has no manager.
        manager->SelectedLayerChanged(&layer);
    }
    SorviPidLayerManager::SendLayerChanged(false);
}

}  // namespace qzr::pid::sketch
