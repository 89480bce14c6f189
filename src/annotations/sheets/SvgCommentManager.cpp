#include "annotations/sheets/SvgCommentManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/ConfirmDeletion.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/selection/SelectionController.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/export/SheetCommentPdf.h"
#include "pid/export/SheetPdfWriter.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/colors/ColorHelper.h"
#include "shell/Texts.h"

namespace qzr::annotations {

using Comments::CommentPtr;
using math::types::Vector3;
using model::elements::ElementIdentifier;
using nlohmann::ordered_json;

namespace {

ordered_json PointJson(const Vector3& p) {
    return ordered_json{{"x", p.x}, {"y", p.y}, {"z", p.z}};
}

Vector3 ReadPoint(const ordered_json& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || !it->is_object()) {
        return Vector3::zero;
    }
    const auto number = [&](const char* key) {
        const auto n = it->find(key);
        return n != it->end() && n->is_number() ? n->get<float>() : 0.0F;
    };
    return {number("x"), number("y"), number("z")};
}

void RequestScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace

ordered_json CommentDescriptor::ToJson() const {
    ordered_json json = ordered_json::object();
    json["Type"] = "Comment";
    json["ObjectId"] = ObjectId.ToString();
    json["Text"] = Text;
    json["FontSize"] = FontSize;
    json["RelatedObjectUid"] = RelatedObjectUid.ToString();
    json["StartPosition"] = PointJson(StartPosition);
    json["EndPosition"] = PointJson(EndPosition);
    json["LineVisible"] = LineVisible;
    json["IsIsolationPoint"] = IsIsolationPoint;
    json["Key"] = Key;
    json["IsAutoLabeling"] = IsAutoLabeling;
    json["AttributeName"] = AttributeName ? ordered_json(*AttributeName) : ordered_json(nullptr);
    json["IsolationPointCustomAttributes"] = IsolationPointCustomAttributes;
    json["AssociatedElement"] = AssociatedElement ? ordered_json(*AssociatedElement) : ordered_json(nullptr);
    if (Color) {
        json["Color"] = shared::ColorHelper::GetHexFromColor(math::types::Color32(*Color), true);
    }
    return json;
}

CommentDescriptor CommentDescriptor::FromJson(const ordered_json& json) {
    CommentDescriptor d;
    if (!json.is_object()) {
        return d;
    }
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    };
    const auto flag = [&](const char* key, bool fallback) {
        const auto it = json.find(key);
        return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
    };
    if (auto id = text("ObjectId")) {
        d.ObjectId = core::Guid::TryParse(*id).value_or(core::Guid());
    }
    d.Text = text("Text").value_or("");
    if (const auto it = json.find("FontSize"); it != json.end() && it->is_number_integer()) {
        d.FontSize = it->get<std::int32_t>();
    }
    if (auto id = text("RelatedObjectUid")) {
        d.RelatedObjectUid = core::Guid::TryParse(*id).value_or(core::Guid());
    }
    d.StartPosition = ReadPoint(json, "StartPosition");
    d.EndPosition = ReadPoint(json, "EndPosition");
    d.LineVisible = flag("LineVisible", true);
    d.IsIsolationPoint = flag("IsIsolationPoint", false);
    d.Key = text("Key").value_or("");
    d.IsAutoLabeling = flag("IsAutoLabeling", false);
    d.AttributeName = text("AttributeName");
    if (const auto it = json.find("IsolationPointCustomAttributes"); it != json.end() && it->is_object()) {
        for (const auto& [key, value] : it->items()) {
            if (value.is_string()) {
                d.IsolationPointCustomAttributes[key] = value.get<std::string>();
            }
        }
    }
    d.AssociatedElement = text("AssociatedElement");
    if (auto color = text("Color")) {
        math::types::Color read;
        if (shared::ColorHelper::TryGetColorFromHex(*color, read)) {
            d.Color = read;
        }
    }
    return d;
}

SvgCommentManager::~SvgCommentManager() {
    for (const CommentPtr& comment : _comments) {
        if (CommentBehaviour* label = comment->Behaviour()) {
            label->Destroy();
        }
    }
}

SvgCommentManager* SvgCommentManager::CurrentSvgCommentManager() {
    if (pid::SorviPidView::Current() == nullptr) {
        return nullptr;
    }
    return core::InstanceLocator::Resolve<SvgCommentManager>();
}

CommentBehaviour* SvgCommentManager::SelectedComment() const {
    const auto& selected = interaction::SelectionController::SelectedElements();
    for (const CommentPtr& comment : _comments) {
        CommentBehaviour* label = comment->Behaviour();
        if (label != nullptr && selected.contains(static_cast<interaction::ISelectable*>(label))) {
            return label;
        }
    }
    return nullptr;
}

CommentPtr SvgCommentManager::GetSelectedComment() const {
    CommentBehaviour* label = SelectedComment();
    return label != nullptr ? label->Comment() : nullptr;
}

ElementIdentifier SvgCommentManager::GetSelectedElementId() const {
    pid::SorviPidController* controller = pid::SorviPidController::Instance();
    if (controller == nullptr || controller->CurrentView() == nullptr) {
        return ElementIdentifier::Empty;
    }
    const auto selected = controller->SelectedElements();
    return selected.empty() ? ElementIdentifier::Empty : selected.front();
}

std::optional<std::pair<Vector3, Vector3>> SvgCommentManager::GetDefaultPosition(
    const ElementIdentifier& parentId) const {
    pid::SorviPidController* controller = pid::SorviPidController::Instance();
    pid::SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    pid::SorviPidElementContainer* container =
        view != nullptr ? controller->GetSorviPidElementContainer(view) : nullptr;
    if (container == nullptr) {
        return std::nullopt;
    }
    const auto highlighters = container->GetSorviPidHighlighter(parentId);
    if (highlighters.empty()) {
        return std::nullopt;
    }
    const auto box = container->CalculatePidSize(highlighters);
    if (!box) {
        return std::nullopt;
    }
    const float z = highlighters.front()->transform().position().z;
    const Vector3 origin(box->center().x, box->center().y, z);
    // Above and to the right of the element's box, by a twentieth of the sheet's smaller side.
    const auto sheet = container->CalculatePidSize();
    const float step = sheet ? std::min(sheet->width, sheet->height) * 0.05F : 30.0F;
    const Vector3 position(box->xMax() + step, box->yMax() + step, z);
    return std::pair(position, origin);
}

bool SvgCommentManager::IsIsolationPointEnabled() const {
    const core::GuiStateHandler* state = core::GuiStateHandler::Instance();
    if (state == nullptr) {
        return false;
    }
    return state->Get(core::ConfigKey::CommentsIsolationPoint).As<bool>().value_or(false);
}

CommentPtr SvgCommentManager::CreateComment(const std::string& text, const Vector3& position,
                                            const Vector3& origin, const core::Guid& related,
                                            CommentDescriptor& descriptor) {
    pid::SorviPidView* view = pid::SorviPidView::Current();
    if (view == nullptr || !view->Drawing()) {
        return nullptr;
    }
    descriptor.ObjectId = core::Guid::NewGuid();
    descriptor.Text = text;
    descriptor.RelatedObjectUid = related;
    descriptor.StartPosition = origin;
    descriptor.EndPosition = position;
    descriptor.IsIsolationPoint = IsIsolationPointEnabled();
    return AddLoadedComment(descriptor, view->Drawing()->Path());
}

CommentPtr SvgCommentManager::AddLoadedComment(const CommentDescriptor& descriptor,
                                               const std::string& sheetPath) {
    auto comment = std::make_shared<Comments::Comment>(descriptor.RelatedObjectUid);
    comment->Identifier = descriptor.ObjectId;
    comment->Text = descriptor.Text;
    comment->FontSize = descriptor.FontSize;
    comment->FontColor = descriptor.Color.value_or(math::types::Color::black);
    comment->Position = descriptor.EndPosition;
    comment->Origin = descriptor.StartPosition;
    comment->Visible = true;
    comment->LineVisible = descriptor.LineVisible;
    comment->SheetPath = sheetPath;
    comment->IsolationCircle = descriptor.IsIsolationPoint;
    if (descriptor.IsIsolationPoint && std::find(_isolationPoints.begin(), _isolationPoints.end(),
                                                 comment->Identifier) == _isolationPoints.end()) {
        _isolationPoints.push_back(comment->Identifier);
    }
    Restore(comment);
    return comment;
}

void SvgCommentManager::Restore(const CommentPtr& comment) {
    if (std::find(_comments.begin(), _comments.end(), comment) != _comments.end()) {
        return;
    }
    _comments.push_back(comment);
    if (comment->Behaviour() == nullptr) {
        CommentBehaviour::Create(comment, CommentBehaviour::TextAlignment::Left);
    }
    Changed();
}

void SvgCommentManager::EditComment(const std::string& text) {
    if (CurrentComment) {
        CurrentComment->SetText(text);
        Changed();
    }
}

void SvgCommentManager::DeleteComment(const CommentPtr& comment) {
    const auto it = std::find(_comments.begin(), _comments.end(), comment);
    if (it == _comments.end()) {
        return;
    }
    _comments.erase(it);
    if (CommentBehaviour* label = comment->Behaviour()) {
        label->Destroy();
        comment->SetBehaviour(nullptr);
    }
    if (CurrentComment == comment) {
        CurrentComment = nullptr;
    }
    Changed();
}

void SvgCommentManager::DeleteComment(const CommentPtr& comment, bool showMessage,
                                      std::function<void(bool)> done) {
    if (!comment) {
        return;
    }
    ConfirmDeletion(
        showMessage,
        shell::Localize("Attributes/Comments/CommentManager/TXT_DeleteComment") + ": " + comment->Text + "?",
        _alive, [this, comment] { DeleteComment(comment); }, std::move(done));
}

bool SvgCommentManager::IsIsolationPoint(const CommentPtr& comment) const {
    return comment != nullptr && std::find(_isolationPoints.begin(), _isolationPoints.end(),
                                           comment->Identifier) != _isolationPoints.end();
}

std::vector<CommentPtr> SvgCommentManager::GetCurrentComments() const {
    std::vector<CommentPtr> current;
    const pid::SorviPidView* view = pid::SorviPidView::Current();
    if (view == nullptr || !view->Drawing()) {
        return current;
    }
    const std::string path = view->Drawing()->Path();
    for (const CommentPtr& comment : _comments) {
        if (comment->SheetPath == path) {
            current.push_back(comment);
        }
    }
    return current;
}

void SvgCommentManager::Changed() {
    if (auto* messages = core::InstanceLocator::Resolve<core::MessageManager>()) {
        messages->Send(core::MessageType::SVGCommentChanged, true);
    }
    _onCommentsChanged.Invoke();
    RequestScreenUpdate();
}

std::vector<pid::annotate::SvgCommentShape> SvgCommentManager::ExportShapes(
    const pid::SorviPidView& view) const {
    std::vector<pid::annotate::SvgCommentShape> out;
    if (!view.Drawing()) {
        return out;
    }
    const std::string sheet = view.Drawing()->Path();
    const float scale = view.DrawingFactor > 0.0F
                            ? view.DrawingFactor / pid::sketch::BaseSketchItem::ReferenceDrawingFactor
                            : 1.0F;
    for (const CommentPtr& comment : _comments) {
        if (comment == nullptr || comment->SheetPath != sheet || !comment->Visible) {
            continue;
        }
        pid::annotate::SvgCommentShape shape;
        shape.Id = comment->Identifier.ToString();
        shape.Text = comment->Text;
        shape.Position = {comment->Position.x, comment->Position.y};
        shape.Anchor = {comment->Origin.x, comment->Origin.y};
        shape.FontSize = 5.0F * scale;
        shape.Color = comment->FontColor.a > 0.0F ? comment->FontColor : math::types::Color(0, 0, 0, 1);
        shape.LineVisible = comment->LineVisible;
        shape.IsIsolationPoint = IsIsolationPoint(comment);
        out.push_back(std::move(shape));
    }
    return out;
}

std::vector<pid::sketch::SvgElement> SvgCommentManager::ToSvgElements(const pid::SorviPidView& view) const {
    std::vector<pid::sketch::SvgElement> out;
    for (const auto& shape : ExportShapes(view)) {
        for (auto& element : pid::annotate::SvgCommentToSvgElements(shape, view.SvgHeight)) {
            out.push_back(std::move(element));
        }
    }
    return out;
}

void SvgCommentPdfLayer::Paint(pid::SheetPdfPainter& painter, const pid::SorviPidView& view) {
    const auto* manager = core::InstanceLocator::Resolve<SvgCommentManager>();
    if (manager == nullptr) {
        return;
    }
    for (const auto& shape : manager->ExportShapes(view)) {
        pid::PaintSvgComment(painter, shape);
    }
}

}  // namespace qzr::annotations
