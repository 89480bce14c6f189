/*
 * Ties one markup to a node of the user tree, turning what is done to the node (creating, showing,
 * editing, saving, copying, moving) into calls on the markup, its target and the target handler.
 * Show and Edit open the markup through ShowMarkup, which takes a controller from the handler, and
 * CloseMarkup gives it up again; _controller holds it in between. When another controller becomes
 * the active one, the object drops its own and has the tree end a running edit. Copies, project
 * files and collection files all pass through FromContainer, and RegisterObjectType hooks these
 * functions into the tree.
 */
#include "annotations/markup/MarkupObject.h"

#include "annotations/markup/MarkupController.h"
#include "annotations/markup/Targets.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "pid/repositories/SorviPidRepository.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/ObjectTypes.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using trees::ObjectPtr;
using trees::ObjectTypes;

namespace {

// The targets whose markups may lie loose at a base level, in a folder or under a TavTicket node.
// Photo, Screenshot and DrawingSvg are left out, so IsMarkupCompatible accepts those only under
// the node of their own kind.
bool IsFlat(TargetType type) {
    return type == TargetType::ThreeD || type == TargetType::Sketch || type == TargetType::SorviPid ||
           type == TargetType::DocumentPdf || type == TargetType::DrawingPdf;
}

std::string TypeName(TargetType type) {
    return interaction::TargetTypeName(type);
}

}  // namespace

// A null environment is replaced by an empty one, so the other methods can dereference
// _environment unchecked and need to test only the single accessors in it.
MarkupObject::MarkupObject(TargetEnvironmentPtr environment)
    : _environment(environment ? std::move(environment) : std::make_shared<const TargetEnvironment>()) {
    Initialize();
}

// The handler is looked up again and compared before it is used: _subscribedHandler is a plain
// pointer and may outlast the handler it points to, in which case there is nothing left to
// unsubscribe from.
MarkupObject::~MarkupObject() {
    if (_token && _subscribedHandler != nullptr && Handler() == _subscribedHandler) {
        _subscribedHandler->OnActiveMarkupControllerChanged.Unsubscribe(*_token);
    }
}

// Asked anew on each call and not cached, since the handler can come and go during the object's
// life. Null when the environment has no accessor or the accessor has no handler, so callers must
// test it.
MarkupTargetHandler* MarkupObject::Handler() const {
    return _environment->TargetHandler ? _environment->TargetHandler() : nullptr;
}

void MarkupObject::Initialize() {
    if (MarkupTargetHandler* handler = Handler()) {
        _subscribedHandler = handler;
        // The constructor is still running here, so shared_from_this is not usable yet and the
        // callback holds a plain `this`. Dispose and the destructor therefore have to unsubscribe
        // it.
        _token = handler->OnActiveMarkupControllerChanged.Subscribe(
            [this](MarkupController* controller) { OnActiveMarkupControllerChanged(controller); });
    }
}

std::string MarkupObject::DefaultName() const {
    return shell::Localize("Tree/Labels/TXT_Markup");
}

void MarkupObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::Edit);
    AddQuickAction(trees::ActionTypes::Show);
}

bool MarkupObject::IsAvailable(ObjectTypes) {
    // Which views take markups is the availability mapping's; every parent it allows may hold one.
    return true;
}

MarkupController* MarkupObject::Controller() const {
    return _controller.Get();
}

void MarkupObject::OnActiveMarkupControllerChanged(MarkupController* controller) {
    // An announcement of this object's own controller is ignored; a different one, or null, means
    // that its markup is no longer the open one.
    if (_controller != nullptr && _controller.Get() != controller) {
        // Cleared before the tree is called: FinishEditing leads back to CloseMarkup, which then
        // finds no controller and leaves the handler's new active one alone.
        _controller = nullptr;
        if (trees::TreeManager* tree = _environment->ObjectTree ? _environment->ObjectTree() : nullptr;
            tree != nullptr && _currentlyEdited) {
            tree->FinishEditing(shared_from_this(), false, false);
        }
    }
}

void MarkupObject::CreateNewInstance(const ObjectPtr&) {
    MarkupTargetHandler* handler = Handler();
    if (handler == nullptr) {
        return;
    }
    TargetPtr target;
    try {
        // Making the target may throw. The error is logged and the target stays null, so the
        // method returns below without a markup and without reporting success.
        target = handler->CreateActiveTarget();
    } catch (const std::exception& e) {
        core::Logger().LogError(e.what());
    }
    if (!target) {
        return;
    }
    _markup = std::make_shared<Markup>(Name(), target);
    _markup->UpdateInitialScreenshot();
    SetCreatedSuccessfully(true);
}

void MarkupObject::ShowMarkup(bool allowMarkupPanel, std::function<void()> success) {
    MarkupTargetHandler* handler = Handler();
    if (handler == nullptr || !_markup) {
        return;
    }
    // Set before the test for an open controller, so a call for a markup that is already open
    // still changes whether the panel is allowed. `success` is not called in that case.
    handler->SetAllowMarkupPanel(allowMarkupPanel);
    if (_controller != nullptr) {
        return;
    }
    MarkupController* controller = handler->CreateController();
    // The answer may come after the object is gone. The callback tests this weak pointer before it
    // touches `this`, and it keeps no strong reference that would prolong the object's life.
    std::weak_ptr<trees::IBaseQZRObject> weak = shared_from_this();
    controller->ForceChangeActiveMarkup(_markup, [weak, this, controller, handler, success](bool ok) {
        if (!ok || weak.expired()) {
            return;
        }
        // Stored before the handler is told, so that OnActiveMarkupControllerChanged compares
        // against the new controller and keeps it, and so that `success` finds it set.
        _controller = controller;
        handler->SetActiveMarkupController(controller);
        if (success) {
            success();
        }
    });
}

// Resets the handler's active controller only if it is still this object's. Closing a markup that
// has already been replaced by another must not close the other one. Harmless to call when nothing
// is open.
void MarkupObject::CloseMarkup() {
    MarkupTargetHandler* handler = Handler();
    if (_controller != nullptr && handler != nullptr &&
        handler->ActiveMarkupController() == _controller.Get()) {
        handler->SetActiveMarkupController(nullptr);
    }
    _controller = nullptr;
}

void MarkupObject::Show(bool active, bool isRecursiveCalled) {
    // Showing a whole branch passes over 3D and sketch markups, which open only when shown
    // themselves. The return comes before _shown changes; hiding a branch does reach them.
    if (active && isRecursiveCalled && Is3DMarkup()) {
        return;
    }
    if (active) {
        ShowMarkup(false, [this] {
            if (_controller != nullptr) {
                _controller->SetMarkupDrawMode(MarkupMode::None);
            }
        });
    } else {
        CloseMarkup();
    }
    // Takes the requested state at once, without waiting for the controller's callback.
    _shown = active;
    ChildChanged();
}

void MarkupObject::DefaultAction() {
    if (trees::TreeManager* tree = _environment->ObjectTree ? _environment->ObjectTree() : nullptr) {
        tree->ShowObject(shared_from_this(), !_shown);
    } else {
        Show(!_shown, false);
    }
}

void MarkupObject::Edit() {
    // A sheet markup is edited on its sheet only.
    if (!DrawingExists()) {
        return;
    }
    // A shown markup already has a controller, and ShowMarkup would return early on it without
    // running the callback below. Hiding it first lets the markup reopen with the panel and in
    // free-hand mode.
    if (_shown) {
        Show(false, false);
    }
    ShowMarkup(true, [this] {
        if (_controller != nullptr) {
            _controller->SetMarkupDrawMode(MarkupMode::FreeHand);
        }
    });
}

void MarkupObject::FinishEditing() {
    CloseMarkup();
    _currentlyEdited = false;
}

void MarkupObject::Rename(const std::string& newName) {
    if (_markup) {
        _markup->SetName(newName);
    }
}

std::string MarkupObject::GetCustomizedTreeNodeName(const std::string& oldName,
                                                    const std::string& newName) const {
    std::string name = BaseQZRObject::GetCustomizedTreeNodeName(oldName, newName);
    const auto* sheet = _markup ? dynamic_cast<const Targets::SorviPid*>(_markup->Target().get()) : nullptr;
    pid::SorviPidRepository* repository = _environment->Sheets ? _environment->Sheets() : nullptr;
    if (sheet == nullptr || repository == nullptr) {
        return name;
    }
    // The suffix is the display name, else the file name, else the sheet's path. If the base class
    // gives "Leak" and the drawing has only the file name "a.svg", the row reads "Leak (a.svg)". A
    // sheet without a drawing keeps the plain name.
    if (const auto drawing = repository->GetDrawing(sheet->SorviPidPath)) {
        name += " (" + drawing->DisplayName.value_or(drawing->FileName.value_or(sheet->SorviPidPath)) + ")";
    }
    return name;
}

bool MarkupObject::DrawingExists() const {
    const auto* sheet = _markup ? dynamic_cast<const Targets::SorviPid*>(_markup->Target().get()) : nullptr;
    if (sheet == nullptr) {
        return true;
    }
    pid::SorviPidRepository* repository = _environment->Sheets ? _environment->Sheets() : nullptr;
    // A missing repository counts as a missing drawing, so the user is told in both cases. The
    // text goes to the log when there is no message box service.
    if (repository != nullptr && repository->GetDrawing(sheet->SorviPidPath)) {
        return true;
    }
    const std::string text = shell::Localize("Annotations/Markup/TXT_DrawingMissing");
    if (platform::IMessageBoxService* boxes =
            _environment->MessageBoxes ? _environment->MessageBoxes() : nullptr) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogError(text);
    }
    return false;
}

bool MarkupObject::Is3DMarkup() const {
    return _markup && _markup->Target() &&
           (_markup->Target()->Type() == TargetType::ThreeD ||
            _markup->Target()->Type() == TargetType::Sketch);
}

void MarkupObject::Dispose() {
    CloseMarkup();
    if (_token && _subscribedHandler != nullptr && Handler() == _subscribedHandler) {
        _subscribedHandler->OnActiveMarkupControllerChanged.Unsubscribe(*_token);
    }
    // Without the token the destructor does not unsubscribe a second time.
    _token.reset();
}

core::Routine MarkupObject::ToContainer(trees::ContainerCallback callback) {
    if (_markup) {
        // An open controller applies its state to the markup first, so that the container is made
        // from the markup as it is being edited. An object without a markup never calls
        // `callback`.
        if (_controller != nullptr) {
            _controller->Apply();
        }
        callback(_markup->ToContainer());
    }
    co_return;
}

ObjectPtr MarkupObject::FromContainer(const shared::SerializationContainer& container,
                                      const ObjectPtr& parent, TargetEnvironmentPtr environment) {
    LoadResult result = LoadResult::Compatible;
    MarkupPtr markup =
        MarkupPersistenceManager::ParseContainer(&container, parent, result, environment);
    if (!markup) {
        return nullptr;
    }
    auto object = trees::Make<MarkupObject>(environment);
    object->_markup = std::move(markup);
    object->SetName(object->_markup->Name());
    return object;
}

std::shared_ptr<MarkupObject> MarkupObject::FromMarkup(MarkupPtr markup) {
    auto object =
        trees::Make<MarkupObject>(markup && markup->Target() ? markup->Target()->Environment() : nullptr);
    object->_markup = std::move(markup);
    if (object->_markup) {
        object->SetName(object->_markup->Name());
    }
    return object;
}

// Copies by writing the markup to a container and reading it back under the same parent, so the
// copy shares no markup object with the original. Null when there is no markup or the reading
// gives none.
ObjectPtr MarkupObject::CreateCopy() {
    if (!_markup) {
        return nullptr;
    }
    if (_controller != nullptr) {
        _controller->Apply();
    }
    return FromContainer(*_markup->ToContainer(), Parent(),
                         _markup->Target() != nullptr ? _markup->Target()->Environment() : nullptr);
}

bool MarkupObject::IsDragTargetValid(const trees::IBaseQZRObject& target) const {
    bool requiresConversion = false;
    return _markup && _markup->Target() && IsMarkupCompatible(target, *_markup->Target(), requiresConversion);
}

// Tells whether a markup of this target may lie under the node, and whether its target must be
// converted for that. A ThreeD target fits a folder as it is and a Sketch node with conversion; a
// Sketch target is the reverse; a Photo target fits a Photo node but no folder. The flag is reset
// first, so it is false whenever the answer is false.
bool MarkupObject::IsMarkupCompatible(const trees::IBaseQZRObject& target, const ITarget& markupTarget,
                                      bool& requiresConversion) {
    requiresConversion = false;
    const TargetType type = markupTarget.Type();
    const ObjectTypes node = target.Type();
    // The nodes of drawings, photos and screenshots hold their own markups.
    if ((type == TargetType::SorviPid && node == ObjectTypes::PIDSketch) ||
        (type == TargetType::DrawingSvg && node == ObjectTypes::Drawing) ||
        (type == TargetType::Photo && node == ObjectTypes::Photo) ||
        (type == TargetType::Screenshot && node == ObjectTypes::Screenshot)) {
        return true;
    }
    if ((target.IsBaseLevel() || node == ObjectTypes::Folder || node == ObjectTypes::TavTicket) &&
        IsFlat(type)) {
        requiresConversion = type == TargetType::Sketch;
        return true;
    }
    if ((type == TargetType::ThreeD || type == TargetType::Sketch) && node == ObjectTypes::Sketch) {
        requiresConversion = type == TargetType::ThreeD;
        return true;
    }
    return false;
}

// Converts a Sketch target for a base-level node. Other pairs are logged and give null, on which
// ParentChanged keeps the markup with its present target.
TargetPtr MarkupObject::ConvertMarkupTarget(const trees::IBaseQZRObject& targetNode,
                                            const ITarget& markupTarget) {
    if (markupTarget.Type() == TargetType::Sketch && targetNode.IsBaseLevel()) {
        return Targets::ThreeD::Create(markupTarget.Environment())->ConvertTarget(markupTarget);
    }
    core::Logger().LogWarning(core::Format("Missing markup target conversion from {0} for node type {1}",
                                           TypeName(markupTarget.Type()),
                                           trees::ToString(targetNode.Type())));
    return nullptr;
}

void MarkupObject::ParentChanged() {
    const ObjectPtr parent = Parent();
    if (!parent || !_markup || !_markup->Target()) {
        return;
    }
    bool requiresConversion = false;
    if (!IsMarkupCompatible(*parent, *_markup->Target(), requiresConversion)) {
        core::Logger().LogWarning(core::Format("Incompatible markup type {0} in node {1} for markup {2}",
                                               TypeName(_markup->Target()->Type()),
                                               trees::ToString(parent->Type()), _markup->Name()));
        // The move is not undone here: the markup stays under the new parent unchanged, and only
        // the log tells of it.
        return;
    }
    if (requiresConversion) {
        if (TargetPtr converted = ConvertMarkupTarget(*parent, *_markup->Target())) {
            // The controller works on the old markup, so it is given up before the clone with the
            // converted target takes that markup's place.
            CloseMarkup();
            _markup = _markup->Clone(converted);
        }
    }
}

namespace {

// The first object below `node` (pre-order, `node` itself left out) that holds markups of `target`.
ObjectPtr FindMarkupHolder(const ObjectPtr& node, const ITarget& target) {
    // A child is tested before its own subtree, and a subtree before the next sibling. If B lies
    // below A, C follows A, and both B and C hold the target, B is returned. `node` must not be
    // null.
    for (const ObjectPtr& child : node->Children()) {
        if (const auto* holder = dynamic_cast<const IMarkupHolder*>(child.get());
            holder != nullptr && holder->HoldsMarkupsOf(target)) {
            return child;
        }
        if (ObjectPtr found = FindMarkupHolder(child, target)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<trees::ObjectTypeRegistry::FileObject> MarkupObject::FromMarkupCollection(
    std::span<const std::uint8_t> bytes, const ObjectPtr& root, const TargetEnvironmentPtr& environment) {
    const auto collection =
        shared::SerializationContainer::Parse(bytes, trees::SaveLoadManager::ReadLimits());
    const shared::FeatureTypes type =
        collection.Info ? collection.Info->FeatureType : shared::FeatureTypes::Unknown;
    if (type != shared::FeatureTypes::MarkupContainer) {
        throw base::FormatError("The file is no markup collection but of the kind " + shared::ToString(type));
    }
    std::vector<trees::ObjectTypeRegistry::FileObject> objects;
    std::optional<std::string> firstError;
    for (const auto& [key, nested] : collection.Dependencies) {
        // Each entry has its own try, so one that cannot be read does not keep the others from
        // loading.
        try {
            if (nested == nullptr) {
                continue;
            }
            // Read once without a place to learn its target, then for where it goes.
            const auto read =
                std::dynamic_pointer_cast<MarkupObject>(FromContainer(*nested, nullptr, environment));
            const TargetPtr target =
                read != nullptr && read->GetMarkup() ? read->GetMarkup()->Target() : nullptr;
            if (target == nullptr) {
                continue;
            }
            if (ObjectPtr holder = root != nullptr ? FindMarkupHolder(root, *target) : nullptr) {
                objects.push_back({FromContainer(*nested, holder, environment), holder, {}});
            } else {
                objects.push_back({FromContainer(*nested, root, environment), nullptr, {}});
            }
        } catch (const std::exception& error) {
            core::Logger().LogError("Error loading: " + key);
            core::Logger().LogError(error.what());
            if (!firstError) {
                firstError = key + ": " + error.what();
            }
        }
    }
    // The first error is thrown only if no object came out at all. With three entries of which one
    // fails, two objects are returned and the failure is just logged; if all three fail, the
    // caller gets the first one's key and message.
    if (objects.empty() && firstError) {
        throw base::FormatError(*firstError);
    }
    return objects;
}

// The lambdas hold the environment by shared pointer, so it lives at least as long as they stay
// registered. UnregisterObjectType has to take back the same entries.
void MarkupObject::RegisterObjectType(trees::ObjectTypeRegistry& registry, TargetEnvironmentPtr environment) {
    registry.RegisterFactory(ObjectTypes::Markup,
                             [environment] { return trees::Make<MarkupObject>(environment); });
    registry.RegisterReader(
        shared::FeatureTypes::Markup,
        [environment](const shared::SerializationContainer& container, const ObjectPtr& parent) {
            return FromContainer(container, parent, environment);
        });
    registry.RegisterFileReader(
        shared::ContainerFileTypes::Shared()[shared::FeatureTypes::MarkupContainer],
        [environment](std::span<const std::uint8_t> bytes, const std::string&, const ObjectPtr& root) {
            return FromMarkupCollection(bytes, root, environment);
        });
    // Lets the persistence code ask this class about placement. `parent` is dereferenced, so the
    // rule must be called with one. `converted` is filled only when a conversion is required, and
    // may still be null then.
    MarkupPersistenceManager::SetPlacementRule(
        [](const ITarget& target, const ObjectPtr& parent, TargetPtr& converted, bool& requiresConversion) {
            if (!IsMarkupCompatible(*parent, target, requiresConversion)) {
                return false;
            }
            if (requiresConversion) {
                converted = ConvertMarkupTarget(*parent, target);
            }
            return true;
        });
}

void MarkupObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(ObjectTypes::Markup);
    registry.UnregisterReader(shared::FeatureTypes::Markup);
    registry.UnregisterFileReader(
        shared::ContainerFileTypes::Shared()[shared::FeatureTypes::MarkupContainer]);
    MarkupPersistenceManager::SetPlacementRule(nullptr);
}

}  // namespace qzr::annotations
