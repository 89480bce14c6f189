#pragma once

// The user-tree object of one markup. Adding one makes a markup for the view in front (and takes its
// first picture); editing opens it in a controller with the markup panel in free-hand mode; showing
// opens it without the panel; the object decides on which tree nodes a markup may lie, converts the
// target of a 3D markup moved to a sketch and back, and is saved in project files as the markup's own
// container.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "annotations/markup/Markup.h"
#include "core/messages/Event.h"
#include "engine/scene/Ref.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::annotations {

class MarkupController;
class MarkupTargetHandler;

// A tree object that holds the markups of a target of its own (a P&ID sketch those of its sheet): a
// markup read from a collection file goes below it.
class IMarkupHolder {
public:
    virtual ~IMarkupHolder() = default;
    virtual bool HoldsMarkupsOf(const ITarget& target) const = 0;
};

class MarkupObject : public trees::BaseQZRObject,
                     public trees::EditableState,
                     public trees::IRenameable,
                     public trees::IShowable,
                     public trees::IDragable {
public:
    // The object reaches the program through `environment` (none: it reaches nothing).
    explicit MarkupObject(TargetEnvironmentPtr environment);
    ~MarkupObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::Markup; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void ParentChanged() override;
    void DefaultAction() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;
    // A sheet markup's row also names its sheet.
    std::string GetCustomizedTreeNodeName(const std::string& oldName,
                                          const std::string& newName) const override;

    // IEditable
    bool CurrentlyEditable() const override { return _currentlyEditable; }
    void Edit() override;
    void FinishEditing() override;

    // IShowable
    bool Shown() const override { return _shown; }
    void SetShown(bool value) override { _shown = value; }
    void Show(bool active, bool isRecursiveCalled) override;
    bool CurrentlyShowable() const override { return true; }

    // IRenameable
    void Rename(const std::string& newName) override;

    // IDragable
    bool IsDragTargetValid(const trees::IBaseQZRObject& target) const override;

    const MarkupPtr& GetMarkup() const { return _markup; }
    MarkupController* Controller() const;
    bool Is3DMarkup() const;
    // For a markup of a P&ID sheet: whether the project has its drawing; when it has not, the user is told
    // so. Markups of other targets always answer true.
    bool DrawingExists() const;

    static bool IsMarkupCompatible(const trees::IBaseQZRObject& target, const ITarget& markupTarget,
                                   bool& requiresConversion);
    static TargetPtr ConvertMarkupTarget(const trees::IBaseQZRObject& targetNode,
                                         const ITarget& markupTarget);
    // An object of the markup the container holds, or null when it may not lie under `parent`; its target is
    // given `environment`.
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const trees::ObjectPtr& parent, TargetEnvironmentPtr environment);
    static bool IsAvailable(trees::ObjectTypes parentType);
    // The markups of a markup collection file (a container of feature type MarkupContainer whose nested
    // containers are markups), in their order: each below the first object of the tree below `root`
    // that holds markups of its target, else at the model root. A markup that cannot be read is logged
    // and left out; a file that is no collection, or of which nothing can be read, is an error.
    static std::vector<trees::ObjectTypeRegistry::FileObject> FromMarkupCollection(
        std::span<const std::uint8_t> bytes, const trees::ObjectPtr& root,
        const TargetEnvironmentPtr& environment);
    // An object holding the markup, named after it; it reaches the program through its target's
    // environment.
    static std::shared_ptr<MarkupObject> FromMarkup(MarkupPtr markup);

    // The markups the tree makes and reads are given `environment` (the markup installer's).
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, TargetEnvironmentPtr environment);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

protected:
    void SetQuickActionTypes() override;

private:
    void Initialize();
    void OnActiveMarkupControllerChanged(MarkupController* controller);
    void ShowMarkup(bool allowMarkupPanel, std::function<void()> success);
    void CloseMarkup();

    MarkupTargetHandler* Handler() const;

    TargetEnvironmentPtr _environment;
    MarkupPtr _markup;
    bool _currentlyEditable = true;
    bool _shown = false;
    engine::Ref<MarkupController> _controller;
    std::optional<core::Event<MarkupController*>::Token> _token;
    MarkupTargetHandler* _subscribedHandler = nullptr;
};

}  // namespace qzr::annotations
