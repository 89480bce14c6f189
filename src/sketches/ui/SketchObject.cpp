/*
 * Represents a sketch in the object tree, either open, with a weak link to its live view, or
 * closed, with its content in a container. Viewing or saving a closed sketch loads the container
 * through the workspace, and Opened then links the new view. When that view's tab closes,
 * OnSketchRemoved saves it back into the container. While a view is linked it takes precedence
 * over the container for the identifier, renaming, copying and storing.
 */
#include "sketches/ui/SketchObject.h"

#include <utility>

#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/ui/SketchViewsController.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::sketches {

SketchObject::SketchObject(SketchObjectServices services) : _services(std::move(services)) {}

SketchObject::~SketchObject() {
    // The subscription's callback captures this object, so it has to end before the object goes; a
    // token of 0 means there is none.
    if (auto* views = Views(); views != nullptr && _closingToken != 0) {
        views->SketchRemoved.Unsubscribe(_closingToken);
    }
}

std::string SketchObject::DefaultName() const {
    return shell::Localize("Tree/Labels/TXT_Sketch");
}

// The link is weak, so the object counts as closed as soon as the view is destroyed, even if no
// removal was announced.
bool SketchObject::IsOpen() const {
    return !_sketch.expired();
}

// The live view's identifier wins over the container's; with neither, the result is a default
// Guid.
core::Guid SketchObject::GetIdentifier() const {
    if (const auto view = _sketch.lock()) {
        return view->Identifier;
    }
    return _container && _container->Info ? _container->Info->Identifier : core::Guid();
}

// One subscription serves every view the object holds in turn, since OnSketchRemoved compares the
// closing view with the one held at that moment. Opening the sketch again therefore replaces the
// link but does not subscribe twice.
void SketchObject::Hold(const std::shared_ptr<SketchView>& view) {
    _sketch = view;
    auto* views = Views();
    if (views != nullptr && _closingToken == 0) {
        _closingToken =
            views->SketchRemoved.Subscribe([this](SketchView& closing) { OnSketchRemoved(closing); });
    }
}

void SketchObject::OnSketchRemoved(SketchView& view) {
    const auto held = _sketch.lock();
    if (held.get() != &view) {
        return;  // another sketch's tab
    }
    // The sketch as it is when its tab closes becomes the object's container; changes it held are the
    // object's now.
    if (view.UnReDoManager.IsDirty()) {
        BaseQZRObject::SetPendingChanges(true);
    }
    if (auto* views = Views(); views != nullptr && views->Persistence() != nullptr) {
        views->Persistence()->SaveSketch(
            view, std::nullopt, [this](trees::ContainerPtr container) { _container = std::move(container); });
    }
    // From here on the container stands for the sketch, and the next View loads from it. Without
    // persistence the container stays as it was.
    _sketch.reset();
}

void SketchObject::CreateNewInstance(const trees::ObjectPtr&) {
    auto* views = Views();
    if (views == nullptr) {
        SetCreatedSuccessfully(false);
        return;
    }
    if (Name().empty()) {
        SetName(DefaultName());
    }
    // CreateView returns a reference, so the shared pointer that Hold needs is fetched by
    // identifier.
    SketchView& view = views->CreateView(Name(), core::Guid());
    Hold(views->Get(view.Identifier));
    SetCreatedSuccessfully(true);
}

void SketchObject::View() {
    StartView(false);
}

// An open sketch is brought to the front and exported at once if asked; a closed one is loaded
// first, and the export waits for Opened.
void SketchObject::StartView(bool exportWhenOpen) {
    auto* views = Views();
    if (views == nullptr) {
        return;
    }
    if (const auto view = _sketch.lock()) {
        if (auto* tabs = Tabs()) {
            tabs->SwitchTo(view->GetTabInfo());
        }
        if (exportWhenOpen) {
            ExportOpenSketch();
        }
        return;
    }
    // A wish to export survives further calls during the load: Save followed by View gives true ||
    // false, so the sketch is still exported once loaded.
    _exportWhenOpen = _exportWhenOpen || exportWhenOpen;
    if (!_container || _opening) {
        return;  // a second View while the sketch loads waits for the same load
    }
    // Set before the load starts, because a callback that ran within the call would clear the flag
    // first and leave it stuck at true.
    _opening = true;
    // The object may leave the tree while its sketch loads: the loaded sketch then stays in its tab.
    std::weak_ptr<trees::IBaseQZRObject> self = weak_from_this();
    views->StartLoadContainer(_container, [self](SketchView* loaded) {
        const auto held = std::dynamic_pointer_cast<SketchObject>(self.lock());
        if (held) {
            held->Opened(loaded);
        }
    });
}

// A failed load also drops the waiting export and clears the opening flag, so a later View can try
// again without exporting unasked.
void SketchObject::Opened(SketchView* loaded) {
    _opening = false;
    auto* views = Views();
    if (loaded == nullptr || views == nullptr) {
        _exportWhenOpen = false;
        return;
    }
    Hold(views->Get(loaded->Identifier));
    if (_container->Info && !_container->Info->Name.empty()) {
        SetName(_container->Info->Name);
    }
    // The flag is cleared as it is read, so one request leads to one export and a later plain View
    // does not repeat it.
    if (std::exchange(_exportWhenOpen, false)) {
        ExportOpenSketch();
    }
}

void SketchObject::ExportOpenSketch() {
    auto* views = Views();
    const auto view = _sketch.lock();
    if (views == nullptr || view == nullptr) {
        return;
    }
    if (auto* tabs = Tabs()) {
        tabs->SwitchTo(view->GetTabInfo());
    }
    views->Exporter().ExportSketch();
}

void SketchObject::Rename(const std::string& newName) {
    if (const auto view = _sketch.lock()) {
        if (auto* views = Views()) {
            views->RenameTab(*view, newName);
        }
    } else if (_container && _container->Info) {
        _container->Info->Name = newName;
    }
}

// Saving a sketch object means exporting it to a file, so a closed sketch is opened in a tab on
// the way.
void SketchObject::Save() {
    StartView(true);
}

// An open sketch is stored from its view, never from the container, which may be older. If it is
// open but there is no workspace or persistence, the callback is not called at all.
core::Routine SketchObject::ToContainer(trees::ContainerCallback callback) {
    auto* views = Views();
    SketchView* view = _sketch.lock().get();
    if (view != nullptr && views != nullptr && views->Persistence() != nullptr) {
        // The open sketch as it is now, with the picture of its view when it is in front.
        core::Routine save = views->Persistence()->SaveSketchSteps(*view, std::nullopt, callback);
        co_yield std::move(save);
    } else if (view == nullptr && _container) {
        callback(_container);
    }
}

trees::ObjectPtr SketchObject::CreateCopy() {
    auto copy = trees::Make<SketchObject>(_services);
    // The name has to be set before the content is copied, because CoCopyAndAssign writes it into
    // the new metadata: a sketch "Plan" gives "Copy of Plan" in both the object and its container.
    copy->SetName("Copy of " + Name());
    CoCopyAndAssign(*this, *copy);
    return copy;
}

void SketchObject::CoCopyAndAssign(SketchObject& from, SketchObject& copy) {
    // Starts from the stored container and replaces it with a fresh save when the sketch is open.
    // The result is read right after SaveSketch, so this relies on the callback running before
    // that call returns.
    trees::ContainerPtr source = from._container;
    if (const auto view = from._sketch.lock()) {
        if (auto* views = from.Views(); views != nullptr && views->Persistence() != nullptr) {
            views->Persistence()->SaveSketch(*view, std::nullopt, [&source](trees::ContainerPtr container) {
                source = std::move(container);
            });
        }
    }
    // Without a source or its metadata the copy gets no container, and viewing it then does
    // nothing.
    if (source && source->Info) {
        // A container of its own: fresh metadata with the source's identity and versions, the same content.
        auto container = std::make_shared<shared::SerializationContainer>();
        auto info = shared::PersistenceUtils::GenerateInfo();
        info.Identifier = source->Info->Identifier;
        info.VersionIdentifier = source->Info->VersionIdentifier;
        info.MajorVersion = source->Info->MajorVersion;
        info.MinorVersion = source->Info->MinorVersion;
        info.FeatureType = source->Info->FeatureType;
        info.Name = copy.Name();
        container->Info = info;
        // A source without content is copied as an empty JSON object.
        container->Content = source->Content.value_or("{}");
        copy._container = std::move(container);
    }
}

void SketchObject::Dispose() {
    // Unsubscribing comes before the tab is closed, so that the closing sketch is not written back
    // into an object being disposed of. The token is reset to keep the destructor from
    // unsubscribing again.
    if (auto* views = Views(); views != nullptr && _closingToken != 0) {
        views->SketchRemoved.Unsubscribe(_closingToken);
        _closingToken = 0;
    }
    if (const auto view = _sketch.lock()) {
        if (auto* tabs = Tabs()) {
            tabs->CloseTab(view->GetTabInfo());
        }
    }
}

std::shared_ptr<SketchObject> SketchObject::ForOpenSketch(const std::shared_ptr<SketchView>& view,
                                                          const SketchObjectServices& services) {
    // The new object has no container yet; it gets one when the tab closes, and until then its
    // content comes from the view.
    auto object = trees::Make<SketchObject>(services);
    object->SetName(view->DisplayName);
    object->Hold(view);
    object->SetCreatedSuccessfully(true);
    return object;
}

// Edits can be recorded in two places: the object's own flag, which also takes over those of a
// closed tab, and the undo manager of the open sketch.
bool SketchObject::HasPendingChanges() const {
    const auto view = _sketch.lock();
    return BaseQZRObject::HasPendingChanges() || (view && view->UnReDoManager.IsDirty());
}

void SketchObject::SetPendingChanges(bool value) {
    BaseQZRObject::SetPendingChanges(value);
    // Clearing has to reach the open sketch too, or HasPendingChanges would go on reporting true.
    // Setting true marks the object alone.
    if (const auto view = _sketch.lock(); view && !value) {
        view->UnReDoManager.ClearDirty();
    }
}

// Only the name is taken from the container here; the sketch itself is loaded when it is first
// viewed.
trees::ObjectPtr SketchObject::FromContainer(const shared::SerializationContainer& container,
                                             const SketchObjectServices& services) {
    auto object = trees::Make<SketchObject>(services);
    object->_container = std::make_shared<shared::SerializationContainer>(container);
    object->SetName(container.Info && !container.Info->Name.empty() ? container.Info->Name
                                                                    : object->DefaultName());
    return object;
}

void SketchObject::RegisterObjectType(trees::ObjectTypeRegistry& registry,
                                      const SketchObjectServices& services) {
    // Both lambdas keep their own copy of the services, since they run long after the reference
    // passed in may have ended.
    registry.RegisterFactory(trees::ObjectTypes::Sketch,
                             [services] { return trees::Make<SketchObject>(services); });
    registry.RegisterReader(
        shared::FeatureTypes::Sketch,
        [services](const shared::SerializationContainer& container, const trees::ObjectPtr&) {
            return FromContainer(container, services);
        });
}

// Uses the same two keys as RegisterObjectType, so a type added there has to be removed here as
// well.
void SketchObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::Sketch);
    registry.UnregisterReader(shared::FeatureTypes::Sketch);
}

}  // namespace qzr::sketches
