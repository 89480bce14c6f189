#pragma once

// The user-tree object of one comment on a P&ID sheet. Adding one while a sheet is in front makes a
// comment for the sheet element selected there (or, when a sheet comment is selected, opens that one);
// the comment is a sketch item of the sheet, found again by its object id whenever the sheet is loaded.
// The object shows and hides the text and its leader line, selects it, carries renames both ways, and is
// saved in project files as a container of feature type CommentSvg holding the sheet's drawing with the
// comment's descriptor as its one item (containers of the earlier form are converted as they are read).
// Removing it takes the comment off its sheet (undo brings it back).

#include <optional>
#include <string>

#include "annotations/comments/CommentTreeObject.h"
#include "annotations/sheets/SheetObjectServices.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "core/state/GuiStateHandler.h"
#include "pid/controller/SorviPidSeams.h"

namespace qzr::attributes {
class AttributeLookupGroupLoader;
}
namespace qzr::trees {
class ObjectTypeRegistry;
}

namespace qzr::annotations {

class CommentSVGObject : public CommentTreeObject,
                         public pid::ISheetCommentObject,
                         public pid::ISheetContentObject {
public:
    static constexpr std::int32_t FileVersionMajor = 1;
    static constexpr std::int32_t FileVersionMinor = 0;

    explicit CommentSVGObject(SheetServices services);
    ~CommentSVGObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::CommentSVG; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void ParentChanged() override;
    void DefaultAction() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;
    std::function<void()> OnSelectInTree() override;

    void Edit() override;
    void FinishEditing() override;
    void Show(bool shown, bool isRecursiveCalled) override;
    void Rename(const std::string& newName) override;
    void ShowComment(bool active, bool isRecursive) override;
    void Select() override;

    // The comment's item on a loaded view of its sheet, or null.
    pid::annotate::SvgComment* SvgComment() const override;
    // The comment's saved form as it stands now (never null).
    SheetCommentDescriptor SvgCommentDescriptor() const;
    const core::Guid& ObjectId() const { return _descriptor->ObjectId; }
    const std::string& SheetPath() const { return _sheetPath; }
    const core::Guid& Identifier() const { return _identifier; }
    const core::Guid& Version() const { return _version; }
    void UpdateVersion() { _version = core::Guid::NewGuid(); }
    bool IsIsolationPoint() const { return _descriptor->IsIsolationPoint; }
    // The isolation point's key, one of its attribute values, and its colour (its text, line and circle on
    // the sheet take it); each a new version of the comment.
    void SetIsolationPointKey(const std::string& key);
    void SetIsolationPointValue(const std::string& name, const std::string& value);
    void SetColor(const math::types::Color& color);
    // Looks the isolation point's element up on its sheet (every attribute value, the changeable and
    // custom ones with them) and keeps the values in the comment's saved form, which the project file
    // stores. The queued lookup; null when the comment is no isolation point, its sheet is not open or no
    // job executor runs.
    std::shared_ptr<attributes::AttributeLookupGroupLoader> StoreIsolationPointCustomAttributes();

    // The descriptor and sheet of a CommentSvg container; "Wrong feature type: {0}" and "Unsupported
    // version: {0}.{1}" (base::ArgumentError) for what it cannot read.
    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container,
                                          const SheetServices& services);
    std::shared_ptr<shared::SerializationContainer> MakeContainer() const;
    std::optional<std::string> SavedContent() override;
    // The object of a comment that a loaded sketch state puts on the sheet `sheetPath` itself.
    static std::shared_ptr<CommentSVGObject> FromLoadedState(const SheetCommentDescriptor& descriptor,
                                                             const std::string& sheetPath,
                                                             const SheetServices& services);
    // While a P&ID tab is in front.
    static bool IsAvailable(trees::ObjectTypes parentType);
    // Takes a sheet comment off its sheet together with its tree object, which the tree records for undo;
    // a comment without one goes through the manager alone. False when no sheet comment has the id.
    static bool DeleteWithItsObject(const core::Guid& objectId, const SheetObjectServices& services);

    // The kind's factory and container reader in the tree's registry, making comments with the services.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry, SheetServices services);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);

    const SheetServices& Services() const { return _services; }

    // The last leader-line choice of any sheet comment; new ones take it.
    static bool& LastCommentLineToggleActive();

    // A label comment names the attribute it shows. When that attribute is one of the sheets' custom
    // attributes with a code list, the comment follows its value from now on: each change of the attribute
    // loads the value of the element the comment points at, and the comment and its tree row take it.
    void SetAttributeName(const std::string& attributeName);
    void SetAttributeValueChanged();
    bool FollowsAttributeValue() const { return _customAttributeChangeRegistration != nullptr; }

protected:
    void SetQuickActionTypes() override;

private:
    SvgCommentManager* Manager() const;
    void Attach();
    void Unsubscribe();
    // The labelled attribute changed somewhere: the pointed-at element's value is loaded and shown.
    void OnAttributeValueChanged();
    // The saved form the manager keeps, else the object's own.
    SheetCommentDescriptor Kept() const;

    SheetServices _services;
    // Never null: the saved form while the comment is off its sheet, the one it was put there with else.
    SheetCommentDescriptor _descriptor = std::make_shared<pid::sketch::CommentDescriptor>();
    std::string _sheetPath;
    core::Guid _identifier = core::Guid::NewGuid();
    core::Guid _version = core::Guid::NewGuid();
    bool _onSheet = false;
    std::optional<std::uint64_t> _renamedToken;
    std::weak_ptr<bool> _managerAlive;
    std::shared_ptr<attributes::AttributeEventHandler::AttributeEventRegistration>
        _customAttributeChangeRegistration;
    attributes::AttributeEventHandler* _eventHandler = nullptr;
    core::OwnerToken _eventHandlerLifetime;
};

}  // namespace qzr::annotations
