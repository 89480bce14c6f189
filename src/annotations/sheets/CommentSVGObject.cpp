#include "annotations/sheets/CommentSVGObject.h"

#include <nlohmann/json.hpp>

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/sheets/IsolationPoints.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/PersistenceUtils.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using nlohmann::ordered_json;
using trees::ObjectPtr;

namespace {

void ShowError(const char* term) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(shell::Localize(term));
    }
}

// "Folder\name" of a drawing path, split at its last backslash.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const auto cut = path.rfind('\\');
    if (cut == std::string::npos) {
        return {"", path};
    }
    return {path.substr(0, cut), path.substr(cut + 1)};
}

}  // namespace

CommentSVGObject::CommentSVGObject() = default;

CommentSVGObject::~CommentSVGObject() {
    Unsubscribe();
}

bool& CommentSVGObject::LastCommentLineToggleActive() {
    static bool active = true;
    return active;
}

SvgCommentManager* CommentSVGObject::Manager() {
    return core::InstanceLocator::Resolve<SvgCommentManager>();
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

bool CommentSVGObject::IsAvailable(trees::ObjectTypes) {
    return model::render::RenderController::CurrentTab() == model::render::RenderController::SorviPidTab;
}

void CommentSVGObject::Attach(const Comments::CommentPtr& comment) {
    _svgComment = comment;
    _onSheet = true;
    if (!_renamedToken) {
        _renamedToken = _svgComment->Renamed.Subscribe([this](const std::string& newName) {
            _descriptor.Text = newName;
            UpdateVersion();
            if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
                tree->RenameObject(shared_from_this(), newName);
            }
        });
    }
}

void CommentSVGObject::CreateNewInstance(const ObjectPtr&) {
    SvgCommentManager* manager = SvgCommentManager::CurrentSvgCommentManager();
    if (manager == nullptr) {
        ShowError("Attributes/Comments/CommentManager/TXT_SelectObjectInPidOfSelectedSketch");
        return;
    }
    // A selected sheet comment is opened rather than a second one made.
    if (CommentBehaviour* selected = manager->SelectedComment()) {
        if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
            if (auto object = tree->FindObject<CommentSVGObject>(
                    [&](const CommentSVGObject& o) { return o.SvgComment() == selected->Comment(); })) {
                object->Edit();
            }
        }
        return;
    }
    const model::elements::ElementIdentifier element = manager->GetSelectedElementId();
    const auto place = element == model::elements::ElementIdentifier::Empty
                           ? std::nullopt
                           : manager->GetDefaultPosition(element);
    auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (!place || elements == nullptr) {
        ShowError("Attributes/Comments/CommentManager/TXT_SelectObject");
        return;
    }
    auto comment =
        manager->CreateComment(" ", place->first, place->second, elements->GetUid(element), _descriptor);
    if (!comment) {
        return;
    }
    _sheetPath = comment->SheetPath;
    Attach(comment);
    ShowComment(LastCommentLineToggleActive(), false);
    SetCreatedSuccessfully(true);
    // A new isolation point takes over the values of its element that the point attributes read.
    if (_descriptor.IsIsolationPoint) {
        IsolationPointHelper::SetItemtag(
            std::dynamic_pointer_cast<CommentSVGObject>(weak_from_this().lock()));
    }
}

void CommentSVGObject::ParentChanged() {
    SvgCommentManager* manager = Manager();
    if (!_svgComment || manager == nullptr) {
        return;
    }
    if (!Parent() && _onSheet) {
        _onSheet = false;
        manager->DeleteComment(_svgComment);
    } else if (Parent() && !_onSheet) {
        _onSheet = true;
        manager->Restore(_svgComment);
        if (CommentBehaviour* label = _svgComment->Behaviour()) {
            label->SetVisible(_shown);
            label->SetLineVisible(_commentShown);
        }
    }
}

void CommentSVGObject::DefaultAction() {
    if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
        tree->ShowObject(shared_from_this(), !_shown);
    } else {
        Show(!_shown, false);
    }
}

void CommentSVGObject::Edit() {
    pid::SorviPidController* controller = pid::SorviPidController::Instance();
    if (controller != nullptr && controller->ViewLoadManager() != nullptr && !_sheetPath.empty()) {
        controller->ViewLoadManager()->OpenPid(_sheetPath, {});
    }
    if (SvgCommentManager* manager = Manager()) {
        manager->CurrentComment = _svgComment;
    }
    if (_svgComment) {
        if (CommentBehaviour* label = _svgComment->Behaviour()) {
            interaction::SelectionController::SetSelection(label, interaction::SelectOperation::Exclusive);
        }
    }
    shell::UIMapping::SetValue(interaction::UIID::ShowCommentsPanel, core::Value(true));
    if (core::GuiStateHandler* state = core::GuiStateHandler::Instance()) {
        state->Set(core::ConfigKey::CommentText, core::Value(Name()));
    }
}

void CommentSVGObject::FinishEditing() {
    UpdateVersion();
    _currentlyEdited = false;
}

void CommentSVGObject::Show(bool shown, bool) {
    if (_svgComment) {
        _svgComment->Visible = shown;
        if (CommentBehaviour* label = _svgComment->Behaviour()) {
            label->SetVisible(shown);
        }
    }
    _shown = shown;
    ChildChanged();
}

void CommentSVGObject::ShowComment(bool active, bool) {
    _descriptor.LineVisible = active;
    LastCommentLineToggleActive() = active;
    if (_svgComment) {
        _svgComment->LineVisible = active;
        if (CommentBehaviour* label = _svgComment->Behaviour()) {
            label->SetLineVisible(active);
        }
    }
    _commentShown = active;
    UpdateVersion();
    ChildChanged();
}

void CommentSVGObject::Select() {
    if (_svgComment && _svgComment->Behaviour() != nullptr) {
        interaction::SelectionController::SetSelection(_svgComment->Behaviour(),
                                                       interaction::SelectOperation::Exclusive);
    }
}

std::function<void()> CommentSVGObject::OnSelectInTree() {
    return [weak = std::weak_ptr<IBaseQZRObject>(shared_from_this())] {
        if (auto self = std::dynamic_pointer_cast<CommentSVGObject>(weak.lock())) {
            self->Select();
        }
    };
}

void CommentSVGObject::Rename(const std::string& newName) {
    if (!_svgComment || _svgComment->Text == newName) {
        return;
    }
    if (CommentBehaviour* label = _svgComment->Behaviour()) {
        label->SetText(newName);
    } else {
        _svgComment->Text = newName;
    }
    _descriptor.Text = newName;
    UpdateVersion();
}

void CommentSVGObject::SetIsolationPointKey(const std::string& key) {
    _descriptor.Key = key;
    UpdateVersion();
}

void CommentSVGObject::SetIsolationPointValue(const std::string& name, const std::string& value) {
    _descriptor.IsolationPointCustomAttributes[name] = value;
    UpdateVersion();
}

void CommentSVGObject::SetColor(const math::types::Color& color) {
    _descriptor.Color = color;
    if (_svgComment) {
        _svgComment->FontColor = color;
    }
    UpdateVersion();
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void CommentSVGObject::Unsubscribe() {
    if (_renamedToken && _svgComment) {
        _svgComment->Renamed.Unsubscribe(*_renamedToken);
    }
    _renamedToken.reset();
}

void CommentSVGObject::Dispose() {
    Unsubscribe();
    // One label stands for the comment in every loaded view of its drawing: it goes from all of them.
    if (SvgCommentManager* manager = Manager(); manager != nullptr && _svgComment && _onSheet) {
        _onSheet = false;
        manager->DeleteComment(_svgComment);
    }
}

std::shared_ptr<shared::SerializationContainer> CommentSVGObject::MakeContainer() const {
    CommentDescriptor descriptor = _descriptor;
    if (_svgComment) {
        descriptor.Text = _svgComment->Text;
        descriptor.EndPosition = _svgComment->Position;
        descriptor.StartPosition = _svgComment->Origin;
        descriptor.LineVisible = _svgComment->LineVisible;
        descriptor.FontSize = _svgComment->FontSize;
    }
    const auto [folder, name] = SplitPath(_sheetPath);
    ordered_json drawing = ordered_json::object();
    drawing["Folder"] = folder;
    drawing["DrawingName"] = name;
    drawing["SketchColor"] = nullptr;
    drawing["Items"] = ordered_json::array({descriptor.ToJson()});
    drawing["Colors"] = ordered_json::object();
    drawing["LineWidthFactors"] = ordered_json::object();
    drawing["Identifier"] = _identifier.ToString();
    drawing["VersionIdentifier"] = _version.ToString();
    ordered_json content = ordered_json::object();
    content["Drawings"] = ordered_json::array({drawing});

    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.Name = descriptor.Text;
    info.FeatureType = shared::FeatureTypes::CommentSvg;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.Identifier = _identifier;
    info.VersionIdentifier = _version;
    container->Info = info;
    container->Content = content.dump(2);
    return container;
}

core::Routine CommentSVGObject::ToContainer(trees::ContainerCallback callback) {
    co_yield nullptr;  // one frame, as the sheet's sketch state settles
    callback(MakeContainer());
}

ObjectPtr CommentSVGObject::FromContainer(const shared::SerializationContainer& container) {
    if (!container.Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container.Info;
    if (info.FeatureType != shared::FeatureTypes::CommentSvg) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    if (info.MajorVersion > FileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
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
    auto object = trees::Make<CommentSVGObject>();
    object->_identifier = info.Identifier;
    object->_version = info.VersionIdentifier;
    object->_descriptor = CommentDescriptor::FromJson(items->front());
    object->_descriptor.Text = info.Name;
    const auto text = [&](const char* key) {
        const auto it = drawing.find(key);
        return it != drawing.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    object->_sheetPath = text("Folder") + "\\" + text("DrawingName");
    object->_commentShown = object->_descriptor.LineVisible;
    object->SetDefaultName(object->_descriptor.Text);
    object->SetName(object->_descriptor.Text);
    if (SvgCommentManager* manager = Manager()) {
        object->Attach(manager->AddLoadedComment(object->_descriptor, object->_sheetPath));
    }
    return object;
}

ObjectPtr CommentSVGObject::CreateCopy() {
    // A copy is a second comment on the same sheet: identities of its own.
    auto container = MakeContainer();
    container->Info->Identifier = core::Guid::NewGuid();
    container->Info->VersionIdentifier = core::Guid::NewGuid();
    auto copy = std::dynamic_pointer_cast<CommentSVGObject>(FromContainer(*container));
    if (copy && copy->_svgComment) {
        copy->_descriptor.ObjectId = core::Guid::NewGuid();
        copy->_svgComment->Identifier = copy->_descriptor.ObjectId;
    }
    return copy;
}

void CommentSVGObject::RegisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.RegisterFactory(trees::ObjectTypes::CommentSVG, [] { return trees::Make<CommentSVGObject>(); });
    registry.RegisterReader(shared::FeatureTypes::CommentSvg,
                            [](const shared::SerializationContainer& container, const ObjectPtr&) {
                                return FromContainer(container);
                            });
}

void CommentSVGObject::UnregisterObjectType() {
    auto& registry = trees::ObjectTypeRegistry::Instance();
    registry.UnregisterFactory(trees::ObjectTypes::CommentSVG);
    registry.UnregisterReader(shared::FeatureTypes::CommentSvg);
}

}  // namespace qzr::annotations
