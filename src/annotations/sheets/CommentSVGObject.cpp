/*
 * Ties one comment on a sheet to an object of the tree. The comment's state lives in `_descriptor`
 * and, while `_onSheet` is true, also in the sheet manager, so changes are written to both and
 * reads prefer the manager's copy. Creating, loading and copying end in `Attach`, which sets that
 * flag and follows text edits made on the sheet; losing the parent or being disposed takes the
 * comment off again and keeps its last descriptor. Saving packs the descriptor into JSON with the
 * sheet's path split in two, and reading joins it again. Results of jobs arrive later and reach
 * the object through weak pointers.
 */
#include "annotations/sheets/CommentSVGObject.h"

#include <algorithm>

#include "annotations/sheets/IsolationPoints.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/sketch/SorviPidLeaderLine.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/PersistenceUtils.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using ordered_json = core::OrderedJson;
using trees::ObjectPtr;

namespace {

void ShowError(const SheetObjectServices& services, const char* term) {
    // Without a message box service the message is dropped silently, and the caller still returns
    // as after an error.
    if (platform::IMessageBoxService* boxes = services.Program.Messagebox()) {
        boxes->ShowError(shell::Localize(term));
    }
}

// "Folder\name" of a drawing path, split at its last backslash.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    // "Plant\Area\P1" gives the folder "Plant\Area" and the name "P1"; `FromContainer` joins the
    // two with a backslash again.
    const auto cut = path.rfind('\\');
    if (cut == std::string::npos) {
        return {"", path};
    }
    return {path.substr(0, cut), path.substr(cut + 1)};
}

}  // namespace

// The methods dereference `_services` without a null check, so what is given passes through
// `OrNoSheetServices` first.
CommentSVGObject::CommentSVGObject(SheetServices services)
    : _services(OrNoSheetServices(std::move(services))) {}

// The handler registered in `Attach` captures a plain `this`, so it has to be gone from the
// manager before the object is.
CommentSVGObject::~CommentSVGObject() {
    Unsubscribe();
}

void CommentSVGObject::SetAttributeName(const std::string& attributeName) {
    // The list holds copies of the two pointers, so the writes reach the descriptors themselves.
    // Off the sheet both point to the same descriptor and the second pass only repeats the first.
    for (const SheetCommentDescriptor& d : {Kept(), _descriptor}) {
        d->AttributeName = attributeName;
    }
    if (pid::annotate::SvgComment* item = SvgComment()) {
        item->AttributeName = attributeName;
    }
}

// Registers for value changes of the comment's attribute, so that its text can follow them. There
// is at most one registration at a time: while one exists the call does nothing, even if the
// attribute name has changed since, until `Unsubscribe` has cleared it.
void CommentSVGObject::SetAttributeValueChanged() {
    const std::string name = Kept()->AttributeName.value_or("");
    attributes::CustomAttributeRepositoryManager* stores = _services->CustomAttributeStores();
    attributes::AttributeEventManager* events = _services->AttributeEventStores();
    if (name.empty() || _customAttributeChangeRegistration || stores == nullptr || events == nullptr) {
        return;
    }
    const auto store = (*stores)[model::AttributeSource::SorviPid];
    if (!store) {
        return;
    }
    // Only the values of a code list change under a label; a free text is the label's own.
    const auto& attributes = store->GetCustomAttributes();
    // The definition's name is trimmed before the comparison but the comment's is not: a
    // definition " Status " matches a comment holding "Status", while a comment holding " Status "
    // matches none.
    const bool codeList = std::any_of(attributes.begin(), attributes.end(), [&](const auto& attribute) {
        const attributes::CustomAttributeDefinition& definition = attribute->Definition();
        return definition.CodeList != nullptr && core::Utf8::Trim(definition.Name) == name;
    });
    if (!codeList) {
        return;
    }
    // The handler is a plain pointer into the event stores. Its lifetime is kept beside it so that
    // `Unsubscribe` can tell whether the pointer may still be used.
    _eventHandler = &(*events)[model::AttributeSource::SorviPid];
    _eventHandlerLifetime = _eventHandler->Lifetime();
    // The registration holds the object weakly and so does not keep it alive. The arguments of the
    // event are ignored, because `OnAttributeValueChanged` loads the value again for the comment's
    // own element.
    _customAttributeChangeRegistration = _eventHandler->Register(
        attributes::NameSet{name},
        [weak = weak_from_this()](const std::string&, const std::optional<std::string>&) {
            if (auto self = std::dynamic_pointer_cast<CommentSVGObject>(weak.lock())) {
                self->OnAttributeValueChanged();
            }
        });
}

// Fetches the attribute's value for the related element in a job and renames the comment to it
// when the result arrives. Nothing happens for a comment that has no item on the sheet, as the
// element is known only from that item.
void CommentSVGObject::OnAttributeValueChanged() {
    const pid::annotate::SvgComment* item = SvgComment();
    core::ExecutionController* executor = _services->Program.Executor;
    const std::string name = Kept()->AttributeName.value_or("");
    if (item == nullptr || executor == nullptr || name.empty()) {
        return;
    }
    // Copied here because the result arrives later, when the item may already have been removed
    // from the sheet.
    const model::elements::ElementIdentifier element = item->RelatedObjectId;
    const pid::SorviPidView* view = pid::SorviPidView::Current();
    const bool supplement = view != nullptr && view->ElementContainer != nullptr &&
                            view->ElementContainer->GetPath(element) != nullptr;
    executor->EnqueueJob(std::make_shared<attributes::FilteredAttributeLoader>(
        std::vector<std::string>{name}, model::AttributeSource::SorviPid,
        [weak = weak_from_this(), element, name](attributes::FilteredAttributes result) {
            auto self = std::dynamic_pointer_cast<CommentSVGObject>(weak.lock());
            // Looked up before `self` is tested, which is harmless as it touches only the result.
            // An element missing from the result leaves the text as it was.
            const auto values = result.find(element);
            if (!self || values == result.end()) {
                return;
            }
            // The entry may exist without holding a value; then, too, the old text stays instead
            // of being emptied.
            if (const auto value = values->second.find(name);
                value != values->second.end() && value->second) {
                self->Rename(*value->second);
            }
        },
        supplement));
}

// One flag shared by all comment objects, true at the start. `ShowComment` writes it through the
// reference and `CreateNewInstance` reads it: after the line of one comment is switched off, the
// next new comment starts without a line as well.
bool& CommentSVGObject::LastCommentLineToggleActive() {
    static bool active = true;
    return active;
}

// Asked for anew on each call and not stored, since it can be null; callers test the result every
// time.
SvgCommentManager* CommentSVGObject::Manager() const {
    return _services->CommentManager();
}

std::string CommentSVGObject::DefaultName() const {
    // A loaded comment's default name is its text.
    const std::string name = BaseQZRObject::DefaultName();
    return name.empty() ? shell::Localize("Tree/Labels/TXT_Comment") : name;
}

void CommentSVGObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::Edit);
    AddQuickAction(trees::ActionTypes::CommentSpecificShow);
}

// Removes the comment with this id, and its tree object if there is one. False means that no
// manager keeps such a comment and nothing was changed; true means that it was kept and its
// removal was requested, whatever the removal itself returned.
bool CommentSVGObject::DeleteWithItsObject(const core::Guid& objectId, const SheetObjectServices& services) {
    SvgCommentManager* manager = services.CommentManager();
    if (manager == nullptr || !manager->KeptDescriptor(objectId)) {
        return false;
    }
    trees::TreeManager* tree = services.Program.Tree;
    auto object = tree != nullptr ? tree->FindObject<CommentSVGObject>(
                                        [&](const CommentSVGObject& o) { return o.ObjectId() == objectId; })
                                  : nullptr;
    // With an object in the tree the removal goes through the tree, so that no entry stays behind
    // without its comment. Only a comment without such an object is taken from the manager
    // directly.
    if (object) {
        tree->RemoveObject(object);
    } else {
        (void)manager->RemoveComment(objectId);
    }
    return true;
}

// The requested type plays no part; only the open tab decides.
bool CommentSVGObject::IsAvailable(trees::ObjectTypes) {
    return model::render::RenderController::CurrentTab() == model::render::RenderController::SorviPidTab;
}

// The item drawn for this comment, or null when there is no manager, the comment is off the sheet
// or the manager finds none. Callers must test it even while `_onSheet` is true.
pid::annotate::SvgComment* CommentSVGObject::SvgComment() const {
    SvgCommentManager* manager = Manager();
    return manager != nullptr && _onSheet ? manager->Find(ObjectId()) : nullptr;
}

// The descriptor that callers may write through: the manager's while the comment is on the sheet,
// else the object's own. The setters therefore write to this one and to `_descriptor`, so that
// neither falls behind.
SheetCommentDescriptor CommentSVGObject::Kept() const {
    SvgCommentManager* manager = Manager();
    SheetCommentDescriptor kept =
        manager != nullptr && _onSheet ? manager->KeptDescriptor(ObjectId()) : nullptr;
    return kept ? kept : _descriptor;
}

// For saving. When the manager has nothing to give, the result is a clone, so a caller that
// changes it leaves `_descriptor` as it was.
SheetCommentDescriptor CommentSVGObject::SvgCommentDescriptor() const {
    SvgCommentManager* manager = Manager();
    SheetCommentDescriptor current =
        manager != nullptr && _onSheet ? manager->Descriptor(ObjectId()) : nullptr;
    return current ? current : std::static_pointer_cast<pid::sketch::CommentDescriptor>(_descriptor->Clone());
}

void CommentSVGObject::Attach() {
    // Set before the checks, so the comment counts as on the sheet even when the subscription is
    // already there or no manager can be reached.
    _onSheet = true;
    SvgCommentManager* manager = Manager();
    if (manager == nullptr || _renamedToken) {
        return;
    }
    // Lets `Unsubscribe` find out whether the manager still exists before it gives the token back.
    _managerAlive = manager->Alive();
    _renamedToken =
        manager->EditCommentEvent().Subscribe([this](const core::Guid& id, const std::string& text) {
            // The event reports edits of other comments too, so each object picks out its own by
            // id.
            if (id != ObjectId()) {
                return;
            }
            // Only the object's own descriptor is written, as the edit comes from the manager.
            // Setting the text before the tree's name keeps the two alike for whoever reads them
            // during the renaming.
            _descriptor->Text = text;
            UpdateVersion();
            if (auto* tree = _services->Program.Tree) {
                tree->RenameObject(shared_from_this(), text);
            }
        });
}

// Makes a comment at the selected element, or opens the selected comment if there is one.
// `SetCreatedSuccessfully` is reached only when the manager has returned both a comment and its
// descriptor; on the other ways out the object stays without a comment on the sheet.
void CommentSVGObject::CreateNewInstance(const ObjectPtr&) {
    SvgCommentManager* manager = Manager();
    if (manager == nullptr) {
        ShowError(*_services, "Attributes/Comments/CommentManager/TXT_SelectObjectInPidOfSelectedSketch");
        return;
    }
    // A selected sheet comment is opened rather than a second one made.
    if (pid::annotate::SvgComment* selected = manager->SelectedComment()) {
        if (auto* tree = _services->Program.Tree) {
            const core::Guid id = selected->ObjectId();
            if (auto object = tree->FindObject<CommentSVGObject>(
                    [&](const CommentSVGObject& o) { return o.ObjectId() == id; })) {
                object->Edit();
            }
        }
        return;
    }
    const model::elements::ElementIdentifier element = manager->GetSelectedElementId();
    // No selected element and an element without a default position both end as an empty `place`,
    // and so in the same message.
    const auto place = element == model::elements::ElementIdentifier::Empty
                           ? std::nullopt
                           : manager->GetDefaultPosition(element);
    auto* elements = _services->Program.ElementRegistry();
    if (!place || elements == nullptr) {
        ShowError(*_services, "Attributes/Comments/CommentManager/TXT_SelectObject");
        return;
    }
    // The line ends at the element's centre, or where the element was clicked unless the settings choose
    // the centre; the text stands a little right of and above that end.
    auto [position, anchor] = *place;
    // A missing state, an unset key or a value that is no bool counts as false, which prefers the
    // clicked point.
    const core::GuiStateHandler* state = _services->Program.GuiState;
    const bool centre =
        state != nullptr && state->Get(core::ConfigKey::SorviPidUseReferenceObjectCenterForLeaderLinePosition)
                                .As<bool>()
                                .value_or(false);
    pid::SorviPidView* view = pid::SorviPidView::Current();
    const pid::SorviPidLinePath* path = view != nullptr && view->ElementContainer != nullptr
                                            ? view->ElementContainer->GetPath(element)
                                            : nullptr;
    // If the element has no path in the current view or no click on it is known, the default
    // position and anchor stay. A click at (200, 150) puts the anchor there and the text at (210,
    // 180).
    if (const auto clicked = !centre && path != nullptr
                                 ? pid::sketch::SorviPidLeaderLine::LastClickedPointOn(*view, *path)
                                 : std::nullopt) {
        anchor = *clicked;
        position = *clicked + math::types::Vector2(10, 30);
    }
    SheetCommentDescriptor descriptor;
    pid::annotate::SvgComment* comment =
        manager->CreateComment(" ", position, anchor, elements->GetUid(element), descriptor);
    if (comment == nullptr || !descriptor) {
        return;
    }
    // Descriptor and path are set before `Attach`, and `Attach` comes before `ShowComment`: only
    // with `_onSheet` set does `ShowComment` pass the line's visibility on to the manager as well
    // as to the descriptor.
    _descriptor = descriptor;
    _sheetPath = manager->SheetPathOf(descriptor->ObjectId);
    Attach();
    ShowComment(LastCommentLineToggleActive(), false);
    SetCreatedSuccessfully(true);
    // A new isolation point takes over the values of its element that the point attributes read.
    if (_descriptor->IsIsolationPoint) {
        IsolationPointHelper::SetItemtag(
            std::dynamic_pointer_cast<CommentSVGObject>(weak_from_this().lock()));
    }
}

// Keeps the sheet in step with the tree: an object without a parent has no comment on the sheet,
// and one that gets a parent again gets its comment back. `_onSheet` prevents doing either twice,
// so an object that `FromContainer` has already put on the sheet is not added again when it enters
// the tree.
void CommentSVGObject::ParentChanged() {
    SvgCommentManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    if (!Parent() && _onSheet) {
        // The manager's last state replaces the object's own, so that edits made on the sheet are
        // still there when the comment is put back or saved.
        if (SheetCommentDescriptor last = manager->RemoveComment(ObjectId())) {
            _descriptor = std::move(last);
        }
        _onSheet = false;
    } else if (Parent() && !_onSheet && !_sheetPath.empty()) {
        // Added before `Attach`, which only sets the flag and subscribes. The subscription is not
        // ended on losing the parent, so after a return `Attach` finds its token and does not
        // subscribe a second time.
        manager->AddLoadedComment(_descriptor, _sheetPath);
        Attach();
    }
}

// Toggles the visibility through the tree where there is one; without a tree the object switches
// itself.
void CommentSVGObject::DefaultAction() {
    if (auto* tree = _services->Program.Tree) {
        tree->ShowObject(shared_from_this(), !_shown);
    } else {
        Show(!_shown, false);
    }
}

// Opens the comment's sheet, makes the comment the current and selected one, then shows the panel
// with its name as the text. The steps do not depend on each other: one whose service is missing
// is left out and the rest still run.
void CommentSVGObject::Edit() {
    pid::SorviPidController* controller = _services->Program.Viewer();
    if (controller != nullptr && controller->ViewLoadManager() != nullptr && !_sheetPath.empty()) {
        controller->ViewLoadManager()->OpenPid(_sheetPath, {});
    }
    if (SvgCommentManager* manager = Manager()) {
        manager->CurrentComment = ObjectId();
        manager->SelectedCommentChanged(ObjectId());
    }
    shell::UIMapping::SetValue(interaction::UIID::ShowCommentsPanel, core::Value(true));
    if (core::GuiStateHandler* state = _services->Program.GuiState) {
        state->Set(core::ConfigKey::CommentText, core::Value(Name()));
    }
}

void CommentSVGObject::FinishEditing() {
    UpdateVersion();
    _currentlyEdited = false;
}

// The descriptor is written even off the sheet, so the choice is there when the comment is added
// again. Unlike `ShowComment`, this does not call `UpdateVersion`.
void CommentSVGObject::Show(bool shown, bool) {
    if (SvgCommentManager* manager = Manager(); manager != nullptr && _onSheet) {
        manager->SetVisible(ObjectId(), shown);
    }
    _descriptor->Visible = shown;
    _shown = shown;
    ChildChanged();
}

// Switches the comment's line, not the comment itself, which is `Show`'s part. The choice also
// goes into the shared flag and so becomes the start value for comments created later.
void CommentSVGObject::ShowComment(bool active, bool) {
    _descriptor->LineVisible = active;
    LastCommentLineToggleActive() = active;
    if (SvgCommentManager* manager = Manager(); manager != nullptr && _onSheet) {
        manager->SetLineVisible(ObjectId(), active);
    }
    _commentShown = active;
    UpdateVersion();
    ChildChanged();
}

void CommentSVGObject::Select() {
    if (SvgCommentManager* manager = Manager(); manager != nullptr && _onSheet) {
        manager->SelectedCommentChanged(ObjectId());
    }
}

// The returned function may outlive the object: it holds it weakly and does nothing once it is
// gone.
std::function<void()> CommentSVGObject::OnSelectInTree() {
    return [weak = std::weak_ptr<IBaseQZRObject>(shared_from_this())] {
        if (auto self = std::dynamic_pointer_cast<CommentSVGObject>(weak.lock())) {
            self->Select();
        }
    };
}

void CommentSVGObject::Rename(const std::string& newName) {
    // Compared with the kept text, where a missing text counts as empty. An unchanged text ends
    // here, so it makes no new version; this matters for attribute events that deliver the same
    // value again.
    if (Kept()->Text.value_or("") == newName) {
        return;
    }
    _descriptor->Text = newName;
    if (SvgCommentManager* manager = Manager(); manager != nullptr && _onSheet) {
        manager->SetText(ObjectId(), newName);
    }
    UpdateVersion();
}

// The key stands in three places while the comment is on the sheet: the manager's descriptor, the
// object's own and the drawn item. All three are written so that it reads the same from each.
void CommentSVGObject::SetIsolationPointKey(const std::string& key) {
    Kept()->Key = key;
    _descriptor->Key = key;
    if (pid::annotate::SvgComment* item = SvgComment()) {
        item->Key = key;
    }
    UpdateVersion();
}

void CommentSVGObject::SetIsolationPointValue(const std::string& name, const std::string& value) {
    for (const SheetCommentDescriptor& d : {Kept(), _descriptor}) {
        // The values are optional and absent until the first one is set, so the holder is made
        // here before `Set` uses it.
        if (!d->IsolationPointCustomAttributes) {
            d->IsolationPointCustomAttributes.emplace(false);
        }
        d->IsolationPointCustomAttributes->Set(name, value);
    }
    UpdateVersion();
}

// Starts a job that reads the element's attributes into the point's values, and returns that job
// so that `ToContainer` can wait for it. Null means there is nothing to wait for: no isolation
// point, no item on the sheet, no executor or no related element.
std::shared_ptr<attributes::AttributeLookupGroupLoader>
CommentSVGObject::StoreIsolationPointCustomAttributes() {
    const pid::annotate::SvgComment* item = SvgComment();
    core::ExecutionController* executor = _services->Program.Executor;
    // The values are those of the element the point sits on.
    if (!IsIsolationPoint() || item == nullptr || executor == nullptr ||
        item->RelatedObjectId == model::elements::ElementIdentifier::Empty) {
        return nullptr;
    }
    auto job = std::make_shared<attributes::AttributeLookupGroupLoader>(
        [weak = weak_from_this()](attributes::LookupResult result) {
            auto self = std::dynamic_pointer_cast<CommentSVGObject>(weak.lock());
            if (!self || result.empty()) {
                return;
            }
            // The element's values over those kept so far: a value the point was given that the
            // element's attributes do not hold stays.
            for (const SheetCommentDescriptor& d : {self->Kept(), self->_descriptor}) {
                if (!d->IsolationPointCustomAttributes) {
                    d->IsolationPointCustomAttributes.emplace(false);
                }
                // One element was asked for, so the first entry is the one needed. With A=1 and
                // B=2 kept, and A=3 and C without a value loaded, the point ends with A=3 and B=2.
                for (const auto& [name, value] : result.begin()->second) {
                    if (value) {
                        d->IsolationPointCustomAttributes->Set(name, *value);
                    }
                }
            }
        },
        std::vector<model::elements::ElementIdentifier>{item->RelatedObjectId},
        model::AttributeSource::SorviPid, true, true);
    executor->EnqueueJob(job);
    return job;
}

void CommentSVGObject::SetColor(const math::types::Color& color) {
    _descriptor->Color = color;
    if (SvgCommentManager* manager = Manager(); manager != nullptr && _onSheet) {
        manager->SetColor(ObjectId(), color);
    }
    UpdateVersion();
}

// Ends both subscriptions and clears what belongs to them, so a second call, as from the
// destructor after `Dispose`, finds nothing to do. Each source is touched only while its lifetime
// token shows that it still exists.
void CommentSVGObject::Unsubscribe() {
    if (_customAttributeChangeRegistration && _eventHandler != nullptr && !_eventHandlerLifetime.expired()) {
        _eventHandler->Deregister(_customAttributeChangeRegistration);
    }
    _customAttributeChangeRegistration.reset();
    _eventHandler = nullptr;
    if (_renamedToken && !_managerAlive.expired()) {
        if (SvgCommentManager* manager = Manager()) {
            manager->EditCommentEvent().Unsubscribe(*_renamedToken);
        }
    }
    _renamedToken.reset();
}

void CommentSVGObject::Dispose() {
    // First, so that an edit event raised during the removal no longer reaches this object.
    Unsubscribe();
    // One comment stands on every loaded view of its sheet: it goes from all of them.
    if (SvgCommentManager* manager = Manager(); manager != nullptr && _onSheet) {
        // Keeps the last state seen on the sheet, so the object can still be saved after it was
        // disposed. If the manager returns nothing, the descriptor held so far stays.
        if (SheetCommentDescriptor last = manager->RemoveComment(ObjectId())) {
            _descriptor = std::move(last);
        }
    }
    _onSheet = false;
}

std::optional<std::string> CommentSVGObject::SavedContent() {
    return MakeContainer()->Content;
}

// Builds the saved form: one drawing holding one comment, beside the metadata. `FromContainer` and
// `CreateCopy` rely on this shape and read the first item of the first drawing.
std::shared_ptr<shared::SerializationContainer> CommentSVGObject::MakeContainer() const {
    const SheetCommentDescriptor descriptor = SvgCommentDescriptor();
    const auto [folder, name] = SplitPath(_sheetPath);
    ordered_json drawing = ordered_json::object();
    drawing["Folder"] = folder;
    drawing["DrawingName"] = name;
    drawing["SketchColor"] = nullptr;
    drawing["Items"] = ordered_json::array({descriptor->ToJson()});
    drawing["Colors"] = ordered_json::object();
    drawing["LineWidthFactors"] = ordered_json::object();
    drawing["Identifier"] = _identifier.ToString();
    drawing["VersionIdentifier"] = _version.ToString();
    ordered_json content = ordered_json::object();
    content["Drawings"] = ordered_json::array({drawing});

    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    // The text is saved both here and within the item; on reading, this one wins.
    info.Name = descriptor->Text.value_or("");
    info.FeatureType = shared::FeatureTypes::CommentSvg;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.Identifier = _identifier;
    info.VersionIdentifier = _version;
    container->Info = info;
    container->Content = content.dump(2);
    return container;
}

// Hands the container over only after the lookup has finished, because the lookup's callback
// writes into the descriptors that `MakeContainer` reads. Building it earlier would save the
// values from before.
core::Routine CommentSVGObject::ToContainer(trees::ContainerCallback callback) {
    co_yield nullptr;  // one frame, as the sheet's sketch state settles
    // An isolation point saves its element's values with it.
    if (const auto lookup = StoreIsolationPointCustomAttributes()) {
        while (!lookup->IsFinished()) {
            co_yield nullptr;
        }
        co_yield nullptr;
    }
    callback(MakeContainer());
}

// Rebuilds a comment from its saved form and, if there is a manager, puts it on the sheet at once.
// Missing metadata, a wrong feature type, a newer major version and content without a drawing or
// comment throw before any object is made.
ObjectPtr CommentSVGObject::FromContainer(const shared::SerializationContainer& container,
                                          const SheetServices& services) {
    if (!container.Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container.Info;
    if (info.FeatureType != shared::FeatureTypes::CommentSvg) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    // Only the major number is compared, so a file with the same major and a higher minor version
    // is still read.
    if (info.MajorVersion > FileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    // Missing content is read as an empty object and so fails below with the error about the
    // missing drawing.
    const ordered_json content = ordered_json::parse(container.Content.value_or("{}"));
    const auto drawings = content.find("Drawings");
    if (drawings == content.end() || !drawings->is_array() || drawings->empty() ||
        !drawings->front().is_object()) {
        throw base::FormatError("A sheet comment holds no drawing");
    }
    const ordered_json& drawing = drawings->front();
    const auto items = drawing.find("Items");
    if (items == drawing.end() || !items->is_array() || items->empty()) {
        throw base::FormatError("A sheet comment holds no comment");
    }
    auto object = trees::Make<CommentSVGObject>(services);
    object->_identifier = info.Identifier;
    object->_version = info.VersionIdentifier;
    object->_descriptor = ReadSheetCommentDescriptor(items->front());
    // The name in the metadata replaces the text stored in the item: with "A" in the item and "B"
    // as the name, the comment reads "B".
    object->_descriptor->Text = info.Name;
    // A key that is missing or holds no string, such as null, gives an empty text instead of an
    // error.
    const auto text = [&](const char* key) {
        const auto it = drawing.find(key);
        return it != drawing.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    object->_sheetPath = text("Folder") + "\\" + text("DrawingName");
    object->_commentShown = object->_descriptor->LineVisible;
    object->_shown = object->_descriptor->Visible;
    object->SetDefaultName(info.Name);
    object->SetName(info.Name);
    // Text, path and visibility are complete by now, as the manager receives the descriptor here.
    // Without a manager `_onSheet` stays false, and `ParentChanged` can add the comment later.
    if (SvgCommentManager* manager = object->Manager()) {
        manager->AddLoadedComment(object->_descriptor, object->_sheetPath);
        object->Attach();
    }
    return object;
}

// Makes the tree object for a comment the manager already holds: the comment is not added here,
// only attached to. The descriptor is cloned, so writes to the object's own one do not change the
// caller's.
std::shared_ptr<CommentSVGObject> CommentSVGObject::FromLoadedState(const SheetCommentDescriptor& descriptor,
                                                                    const std::string& sheetPath,
                                                                    const SheetServices& services) {
    auto object = trees::Make<CommentSVGObject>(services);
    object->_descriptor = std::static_pointer_cast<pid::sketch::CommentDescriptor>(descriptor->Clone());
    object->_sheetPath = sheetPath;
    object->_commentShown = descriptor->LineVisible;
    object->_shown = descriptor->Visible;
    const std::string text = descriptor->Text.value_or("");
    object->SetDefaultName(text);
    object->SetName(text);
    object->Attach();
    return object;
}

ObjectPtr CommentSVGObject::CreateCopy() {
    // A copy is a second comment on the same sheet: identities of its own.
    auto container = MakeContainer();
    // `FromContainer` takes the object's identity and version from the metadata, so these are what
    // set the copy apart from its source.
    container->Info->Identifier = core::Guid::NewGuid();
    container->Info->VersionIdentifier = core::Guid::NewGuid();
    ordered_json content = ordered_json::parse(*container->Content);
    // The manager finds comments by this id; with the old one, a change to the copy would be
    // addressed to the source as well. The indices are valid because `MakeContainer` writes
    // exactly one drawing with one item.
    content["Drawings"][0]["Items"][0]["ObjectId"] = core::Guid::NewGuid().ToString();
    container->Content = content.dump(2);
    return FromContainer(*container, _services);
}

void CommentSVGObject::RegisterObjectType(trees::ObjectTypeRegistry& registry, SheetServices services) {
    // Replaced before the lambdas copy it, so the factory and the reader both work with the same
    // checked services.
    services = OrNoSheetServices(std::move(services));
    // The factory gives an object without a comment on the sheet; `CreateNewInstance` makes that.
    // The reader, in contrast, returns a complete one and ignores the parent it is passed.
    registry.RegisterFactory(trees::ObjectTypes::CommentSVG,
                             [services] { return trees::Make<CommentSVGObject>(services); });
    registry.RegisterReader(shared::FeatureTypes::CommentSvg,
                            [services](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container, services);
                            });
}

void CommentSVGObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::CommentSVG);
    registry.UnregisterReader(shared::FeatureTypes::CommentSvg);
}

}  // namespace qzr::annotations
