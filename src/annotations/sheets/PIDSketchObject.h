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
#include "model/ids/ElementIdentifier.h"
#include "pid/sketch/SketchPersistence.h"
#include "pid/controller/SorviPidSeams.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/BaseQZRObject.h"

namespace qzr::pid {
class SorviPidView;
namespace sketch {
class BaseSketchItem;
class SorviPidLayerItem;
}  // namespace sketch
}  // namespace qzr::pid

namespace qzr::trees {
class TreeManager;
}

namespace qzr::annotations {

class PIDSketchObject;

// Repairs a sketch of the older container form.
class V5ToV6Converter {
public:
    explicit V5ToV6Converter(PIDSketchObject* pidSketchObject) : _pidSketchObject(pidSketchObject) {}

    // Every layer after the first leaves the model with its items, each as a new drawing model.
    static std::vector<pid::sketch::DrawingSerializationModel> SplitLayers(
        pid::sketch::DrawingSerializationModel& drawingModel);
    // The same, the new models becoming sketch objects at the root of the tree.
    static void HandleMultiLayerSketch(pid::sketch::DrawingSerializationModel& drawingModel,
                                       const shared::SerializationContainer& container);
    // The comments among the items become sheet comments under the sketch; the sketch is renamed.
    void ApplyV5ToV6CommentConversion();
    // Scales every item once by the base scale of the sheet's open view; without one nothing is done yet.
    void ApplyV5ToV6DescriptorConversion();
    static void ConvertV5ToV6(pid::sketch::BaseDescriptor& descriptor, double upgradeToV6ScaleModifier);
    bool ConvertionDone() const { return _alreadyConvertedToV6; }

private:
    PIDSketchObject* _pidSketchObject;
    bool _alreadyConvertedToV6 = false;
};

// Shows and hides the sketch objects of the tree for the sheets' sketches.
class PIDSketchObjectDisplay final : public pid::sketch::ISketchObjectDisplay {
public:
    void ShowSketchObject(const pid::sketch::SketchConfigPtr& config, std::optional<bool> show) override;
    std::vector<pid::sketch::BaseSketchItem*> ItemsOfEditedSketch() const override;
};

class PIDSketchObject : public trees::BaseQZRObject,
                        public trees::IEditable,
                        public trees::IShowable,
                        public IMarkupHolder,
                        public pid::ISheetContentObject,
                        public pid::IPidSketchObject {
public:
    PIDSketchObject();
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
    bool ParallelEditingAllowed() const override { return false; }
    bool CurrentlyEditable() const override { return true; }
    bool CurrentlyEdited() const override { return _currentlyEdited; }
    void SetCurrentlyEdited(bool value) override { _currentlyEdited = value; }
    void Edit() override;
    void FinishEditing() override { _currentlyEdited = false; }
    bool HasChanges() const override { return _hasChanges; }
    void SetHasChanges(bool value) override { _hasChanges = value; }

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
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container);
    // base::FormatError when the model holds no layer.
    static std::shared_ptr<PIDSketchObject> FromModel(const pid::sketch::DrawingSerializationModel& model,
                                                      const shared::SerializationContainer& container);
    static bool IsAvailable(trees::ObjectTypes parentType);

    // The sketch of the tree being edited, or none.
    static std::shared_ptr<PIDSketchObject>& ActivePIDSketchObject();
    // The sketch of the tree that takes new sheet comments: the first one open for editing, or none. The
    // element the comment is for does not take part in the choice.
    static std::shared_ptr<PIDSketchObject> DetermineCommentSketch(
        const model::elements::ElementIdentifier& elementId);
    // Where a new comment on the sheet in front goes in the tree: below the sketch that takes new comments
    // when that sketch is on this sheet, else at the tree's root.
    static trees::ObjectPtr NewSheetCommentParent(trees::TreeManager& tree);
    // What the user draws on the current sheet goes into a sketch of the object tree, so that it is saved
    // with the project and closing with it unsaved asks: the sketch open for editing on that sheet; else
    // the first sketch of the sheet in the tree, opened for editing; else, unless the user made a layer of
    // the sheet active by its name, a new sketch object, added at the tree's root and opened for editing.
    // Its layer is the sheet's active layer on return. None without a current sheet or a tree.
    static std::shared_ptr<PIDSketchObject> EditedSketchOfCurrentSheet();

    // Shows or hides the tree's sketch object of the configuration: as given, or as its own shown flag
    // says; the tree's check box follows.
    static void ShowSketchObject(const pid::sketch::SketchConfigPtr& config, std::optional<bool> show);

    static void RegisterObjectType();
    static void UnregisterObjectType();

protected:
    void SetQuickActionTypes() override;

private:
    friend class V5ToV6Converter;
    void InitSketchObject(pid::sketch::SorviPidSketchConfig::Drawing drawing, bool active);
    // Opens the sketch's sheet (or brings it to the front), then runs `then`.
    void ActivateSorviPid(std::function<void()> then);
    void ActivateSketchItems();
    void ApplyCustomColors(bool shown);

    void Register(bool inTree);

    pid::sketch::SketchConfigPtr _sketchConfig;
    bool _registered = false;
    core::Guid _layerObjectID;
    bool _newlyCreated = false;
    std::unique_ptr<V5ToV6Converter> _v5ToV6Converter;
    core::Guid _version = core::Guid::NewGuid();
    bool _shown = true;
    bool _currentlyEdited = false;
    bool _hasChanges = false;
};

}  // namespace qzr::annotations
