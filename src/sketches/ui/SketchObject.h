#pragma once

// The user-tree object of one 3D sketch. Open, the sketch lives in a sketch tab of its own and the object
// holds its view; closed, the object holds only the sketch's saved container. Closing the tab saves the
// view into the container; viewing a closed object loads the container into a new tab. The object is
// saved in project files as the sketch container.

#include <functional>
#include <memory>
#include <string>

#include "core/ids/Guid.h"
#include "engine/scene/Ref.h"
#include "trees/BaseQZRObject.h"

namespace qzr::shell {
class TabButtonController;
}
namespace qzr::trees {
class ObjectTypeRegistry;
}

namespace qzr::sketches {

class SketchView;
class SketchViewsController;

// What the object tree's sketch reaches: the sketch workspace its sketches open in (none once it is gone)
// and the window's tabs.
struct SketchObjectServices {
    engine::Ref<SketchViewsController> Views;
    std::function<shell::TabButtonController*()> Tabs;
};

class SketchObject final : public trees::BaseQZRObject,
                           public trees::IViewable,
                           public trees::IRenameable,
                           public trees::ISaveable {
public:
    explicit SketchObject(SketchObjectServices services);
    ~SketchObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::Sketch; }
    std::string DefaultName() const override;
    // A new empty sketch in a new tab.
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override { View(); }
    // Open: its tab comes to the front; closed: its container opens in a new tab, loaded frame by frame
    // (the object holds the sketch once it is loaded).
    void View() override;
    // Open: the tab (and the sketch) take the name; closed: the container does.
    void Rename(const std::string& newName) override;
    // Exports the sketch (opening it first when it is closed, then once it is loaded), through the export
    // dialog.
    void Save() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    // A closed copy named "Copy of <name>", of the sketch as it is now.
    trees::ObjectPtr CreateCopy() override;
    // Its tab, when open, closes.
    void Dispose() override;

    bool IsOpen() const;
    // While its closed sketch loads into a tab.
    bool IsOpening() const { return _opening; }
    std::shared_ptr<SketchView> Sketch() const { return _sketch.lock(); }
    const trees::ContainerPtr& Container() const { return _container; }
    // The sketch's identifier: the open view's, else the container's.
    core::Guid GetIdentifier() const;

    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const SketchObjectServices& services);
    // An open object for a sketch made outside the tree (a new sketch of the menu, a sketch file opened),
    // named as its tab.
    static std::shared_ptr<SketchObject> ForOpenSketch(const std::shared_ptr<SketchView>& view,
                                                       const SketchObjectServices& services);

    // Unsaved as well while its open sketch holds changes that no save has taken; a project save that took
    // the open sketch takes its changes too.
    bool HasPendingChanges() const override;
    void SetPendingChanges(bool value) override;
    // The sketch kind's factory and container reader join `registry` (the tree makes and reads sketches
    // with `services`) or leave it.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, const SketchObjectServices& services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override {
        AddQuickAction(trees::ActionTypes::View);
        AddQuickAction(trees::ActionTypes::Save);
    }

private:
    void Hold(const std::shared_ptr<SketchView>& view);
    void StartView(bool exportWhenOpen);
    void Opened(SketchView* loaded);
    void ExportOpenSketch();
    void OnSketchRemoved(SketchView& view);
    // The copy gets a container of its own with the source's sketch (saved first when the source is open):
    // fresh metadata with the source's identity and versions, named as the copy.
    static void CoCopyAndAssign(SketchObject& source, SketchObject& copy);

    SketchViewsController* Views() const { return _services.Views.Get(); }
    shell::TabButtonController* Tabs() const { return _services.Tabs ? _services.Tabs() : nullptr; }

    SketchObjectServices _services;
    std::weak_ptr<SketchView> _sketch;
    trees::ContainerPtr _container;
    std::uint64_t _closingToken = 0;
    bool _opening = false;
    bool _exportWhenOpen = false;
};

}  // namespace qzr::sketches
