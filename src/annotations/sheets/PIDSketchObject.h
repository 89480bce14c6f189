#pragma once

// The user-tree object of one sketch on a P&ID sheet. Adding one while a sheet is in front makes a new
// sketch of that sheet with a layer of its own; showing and editing open the sheet; the object is saved in
// project files as a sketch container (feature type SorvipidSketch) holding its sheet with the sketch's
// items and the colours the sketch gives to the sheet's elements. Containers of the older form (no name,
// several layers, comments among the items, sizes in the sheet's base scale) are upgraded on load.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotations/markup/MarkupObject.h"
#include "annotations/sheets/SheetObjectServices.h"
#include "annotations/sheets/V5ToV6Converter.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/sketch/SketchPersistence.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"

namespace qzr::pid {
class SorviPidView;
namespace sketch {
class BaseSketchItem;
class SorviPidLayerItem;
}  // namespace sketch
}  // namespace qzr::pid

namespace qzr::trees {
class ObjectTypeRegistry;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::annotations {

class PIDSketchObject : public trees::BaseQZRObject,
                        public trees::EditableState,
                        public trees::IShowable,
                        public IMarkupHolder,
                        public pid::ISheetContentObject,
                        public pid::IPidSketchObject {
public:
    explicit PIDSketchObject(SheetServices services);
    ~PIDSketchObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::PIDSketch; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override;
    // The markups of its sheet.
    bool HoldsMarkupsOf(const ITarget& target) const override;
    // Out of the tree (removed, until undone) the sketch leaves its sheet; back in, it returns.
    void ParentChanged() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;
    std::string GetCustomizedTreeNodeName(const std::string& oldName,
                                          const std::string& newName) const override;
    std::function<void()> OnSelectInTree() override;
    void OnEndRenaming(const std::string& oldName, const std::string& newName) override;

    // IEditable
    bool CurrentlyEditable() const override { return true; }
    void Edit() override;
    void FinishEditing() override { _currentlyEdited = false; }

    // IPidSketchObject: each waits frame by frame and ends early when the sketch goes.
    core::Routine SetPIDSketchObjectName(pid::TextLabel text) override;
    core::Routine SetDisplayActiveLayer() override;

    // IShowable
    bool Shown() const override { return _shown; }
    void SetShown(bool value) override { _shown = value; }
    void Show(bool shown, bool isRecursiveCalled) override;
    bool CurrentlyShowable() const override { return true; }

    const pid::sketch::SketchConfigPtr& GetSketchConfig() const { return _sketchConfig; }
    pid::sketch::SorviPidSketchConfig::Drawing GetDrawingElement() const;
    // The open view of the sketch's sheet, or none.
    pid::SorviPidView* GetView() const;
    const core::Guid& LayerObjectId() const { return _layerObjectID; }
    // The items of the sketch's layer on its open sheet (the layer item too); none without one.
    std::vector<pid::sketch::BaseSketchItem*> GetSketchItems() const;
    // The sketch's layer on its open sheet, or none.
    pid::sketch::SorviPidLayerItem* Layer() const;
    // Recolours the sketch: its layer and items take the colour (none: they keep theirs with that
    // opacity), and the sketch keeps it as its colour (none after a reset).
    void ChangeSketchColor(const std::optional<math::types::Color>& color, float opacity);
    // The sheet comments directly under a sketch take the colour (none: they keep theirs with that
    // opacity); nothing without a sketch.
    static void ColorizeSketchComments(const PIDSketchObject* sketch,
                                       const std::optional<math::types::Color>& color, float opacity);
    const core::Guid& Version() const { return _version; }
    void UpdateVersion() { _version = core::Guid::NewGuid(); }
    V5ToV6Converter* Converter() const { return _v5ToV6Converter.get(); }
    bool IsIsolationPlanEntry() const;

    // The container of the sketch as it is now, named as the object.
    std::shared_ptr<shared::SerializationContainer> PrepareContainer();
    // Its content text; none while it has no sheet.
    std::optional<std::string> SavedContent() override;
    // The sketch of a container; none (after a warning) when its sheet is not in the package.
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const SheetServices& services);
    // base::FormatError when the model holds no layer.
    static std::shared_ptr<PIDSketchObject> FromModel(const pid::sketch::DrawingSerializationModel& model,
                                                      const shared::SerializationContainer& container,
                                                      const SheetServices& services);
    static bool IsAvailable(trees::ObjectTypes parentType);

    // The sketch of the tree being edited, or none.
    static std::shared_ptr<PIDSketchObject>& ActivePIDSketchObject();
    // The kind's factory and container reader in the tree's registry, making sketches with the services.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, SheetServices services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

    const SheetServices& Services() const { return _services; }

protected:
    void SetQuickActionTypes() override;

private:
    void InitSketchObject(pid::sketch::SorviPidSketchConfig::Drawing drawing, bool active);
    // Opens the sketch's sheet (or brings it to the front), then runs `then`.
    void ActivateSorviPid(std::function<void()> then);
    void ActivateSketchItems();
    void ApplyCustomColors(bool shown);

    void Register(bool inTree);

    SheetServices _services;
    pid::sketch::SketchConfigPtr _sketchConfig;
    bool _registered = false;
    core::Guid _layerObjectID;
    bool _newlyCreated = false;
    std::unique_ptr<V5ToV6Converter> _v5ToV6Converter;
    core::Guid _version = core::Guid::NewGuid();
    bool _shown = true;
};

}  // namespace qzr::annotations
