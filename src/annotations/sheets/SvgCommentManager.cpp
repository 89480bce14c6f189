/*
 * Keeps the comments of P&ID sheets as descriptors and mirrors them as items on the loaded views
 * that show their sheet. A sheet has up to two configurations, one for plain comments and one for
 * isolation points, made on first need and also given to the sheet sketches' service. The
 * descriptors in them are the kept state, while items are made from clones, so an edit writes the
 * descriptor first and then the shown items. Adding, removing and rewording a comment is announced
 * through Changed(), whereas colour and visibility changes only ask for a redraw.
 */
#include "annotations/sheets/SvgCommentManager.h"

#include <algorithm>
#include <exception>

#include "annotations/comments/ConfirmDeletion.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Ascii.h"
#include "core/json/OrderedJson.h"
#include "core/json/WholeNumber.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "model/render/RenderController.h"
#include "pid/annotate/SvgComment.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "shared/colors/ColorHelper.h"
#include "shared/crypto/Digests.h"
#include "shell/Texts.h"

namespace qzr::annotations {

using math::types::Vector2;
using model::elements::ElementIdentifier;
using ordered_json = core::OrderedJson;
using pid::annotate::SvgComment;
using pid::sketch::CommentDescriptor;
using pid::sketch::SketchConfigPtr;

namespace {

// A missing point gives the default one, and a coordinate that is missing or no number counts as
// 0. So {"x": 4, "y": "7", "z": 1} is read as (4, 0): the text is not converted and z is not
// looked at.
Vector2 ReadOlderPoint(const ordered_json& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || !it->is_object()) {
        return Vector2();
    }
    const auto number = [&](const char* key) {
        const auto n = it->find(key);
        return n != it->end() && n->is_number() ? n->get<float>() : 0.0F;
    };
    return {number("x"), number("y")};
}

// The earlier saved form: the type as a text, positions with z, the text's place as EndPosition.
SheetCommentDescriptor ConvertOlderForm(const ordered_json& json) {
    // Starting from the standard descriptor leaves its defaults in place for what the older form
    // does not state, such as a font size that is absent or unusable.
    auto d = pid::sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(
        pid::sketch::SketchItemType::Comment);
    // A value of another type is treated like a missing one, so a damaged field falls back instead
    // of stopping the read.
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    };
    const auto flag = [&](const char* key, bool fallback) {
        const auto it = json.find(key);
        return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
    };
    if (auto id = text("ObjectId")) {
        d->ObjectId = core::Guid::TryParse(*id).value_or(core::Guid());
    }
    d->Text = text("Text").value_or("");
    if (const auto it = json.find("FontSize"); it != json.end() && it->is_number_integer()) {
        // A size that does not fit a 32-bit integer is passed over and the standard size stays.
        if (const auto size = core::WholeInt32(*it)) {
            d->FontSize = *size;
        }
    }
    if (auto id = text("RelatedObjectUid")) {
        d->RelatedObjectUid = core::Guid::TryParse(*id).value_or(core::Guid());
    }
    // The names cross over here. An older comment with EndPosition (40, 60) and StartPosition (10,
    // 20) gets Position (40, 60) and StartPosition (10, 20), and its new EndPosition is left at
    // the default.
    d->Position = ReadOlderPoint(json, "EndPosition");
    d->StartPosition = ReadOlderPoint(json, "StartPosition");
    // The line's origin was always the box's nearest point.
    d->EndPosition = Vector2();
    d->Visible = true;
    d->LineVisible = flag("LineVisible", true);
    d->IsIsolationPoint = flag("IsIsolationPoint", false);
    d->Key = text("Key");
    d->IsAutoLabeling = flag("IsAutoLabeling", false);
    d->AttributeName = text("AttributeName");
    if (const auto it = json.find("IsolationPointCustomAttributes"); it != json.end() && it->is_object()) {
        pid::sketch::TextMap values(false);
        // Values that are not texts are dropped. The map is set even when nothing remains in it,
        // so an empty map still differs from a comment that had none.
        for (const auto& [key, value] : it->items()) {
            if (value.is_string()) {
                values.Set(key, value.get<std::string>());
            }
        }
        d->IsolationPointCustomAttributes = std::move(values);
    }
    // Opaque black is the colour of a comment saved without one.
    math::types::Color color(0, 0, 0, 1);
    if (auto written = text("Color")) {
        (void)shared::ColorHelper::TryGetColorFromHex(*written, color);
    }
    d->Color = color;
    return d;
}

void RequestScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// Without a viewer the list is empty, so callers can loop over it without a test of their own.
std::vector<pid::SorviPidView*> LoadedViews(pid::SorviPidController* controller) {
    return controller != nullptr ? controller->GetLoadedViews() : std::vector<pid::SorviPidView*>{};
}

// Letter case is ignored as in Configuration(), so a view whose drawing spells the path
// differently still counts as showing the sheet.
bool Shows(const pid::SorviPidView* view, const std::string& sheetPath) {
    return view != nullptr && view->Drawing() &&
           base::Ascii::EqualsIgnoreCase(view->Drawing()->Path(), sheetPath);
}

SvgComment* ItemOn(pid::SorviPidView& view, const core::Guid& objectId) {
    for (SvgComment* comment : pid::annotate::SheetComments(view)) {
        if (comment->ObjectId() == objectId) {
            return comment;
        }
    }
    return nullptr;
}

// Every item of the comment on every loaded view.
std::vector<std::pair<pid::SorviPidView*, SvgComment*>> ItemsOf(pid::SorviPidController* controller,
                                                                const core::Guid& objectId) {
    // The items are gathered in a list of their own, so RemoveComment can delete them while
    // walking it without disturbing the view's own collection.
    std::vector<std::pair<pid::SorviPidView*, SvgComment*>> items;
    for (pid::SorviPidView* view : LoadedViews(controller)) {
        if (view != nullptr) {
            if (SvgComment* comment = ItemOn(*view, objectId)) {
                items.emplace_back(view, comment);
            }
        }
    }
    return items;
}

// A view with a layer manager leaves the whole deletion to it. Otherwise the item first leaves the
// view's registry, so that it cannot be looked up half destroyed, and the scene object goes last
// because the item is still asked for it.
void DeleteItem(pid::SorviPidView& view, SvgComment& item) {
    if (auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(&view)) {
        layers->DeleteSketchItem(item);
        return;
    }
    pid::sketch::SorviPidSketchItems::Of(view).Remove(&item);
    item.DestroyItem();
    engine::Destroy(&item.sceneObject());
}

std::shared_ptr<model::SerializationModel::DrawingElement> DrawingOf(const AnnotationServices& services,
                                                                     const std::string& sheetPath) {
    // Viewer is called without a test, so the function has to be set even when there is no viewer;
    // it then returns null. The viewer's own repository is preferred, and the service's one stands
    // in when there is no viewer or no load manager.
    pid::SorviPidController* controller = services.Viewer();
    pid::SorviPidRepository* repository = controller != nullptr && controller->ViewLoadManager() != nullptr
                                              ? controller->ViewLoadManager()->Repository()
                                              : services.SheetRepository();
    if (repository != nullptr) {
        if (auto drawing = repository->GetDrawing(sheetPath)) {
            return drawing;
        }
    }
    // A sheet the package does not list keeps its comments by its path.
    auto drawing = std::make_shared<model::SerializationModel::DrawingElement>();
    // The path is cut at its last backslash: "Plant\Area1\P1.svg" gives the folder "Plant\Area1"
    // and the file "P1.svg", while "P1.svg" alone gives an empty folder.
    const auto cut = sheetPath.rfind('\\');
    drawing->DrawingFolder = cut == std::string::npos ? std::string() : sheetPath.substr(0, cut);
    drawing->FileName = cut == std::string::npos ? sheetPath : sheetPath.substr(cut + 1);
    drawing->DisplayName = drawing->FileName;
    return drawing;
}

}  // namespace

// Tells the two saved forms apart. A Type written as text, or a missing Position, means the older
// form; a Type that is not text, or none, together with a Position means the present one. An item
// that is no object also goes to the converter, which finds no fields and returns a descriptor of
// fallback values.
SheetCommentDescriptor ReadSheetCommentDescriptor(const ordered_json& item) {
    const auto type = item.find("Type");
    if (!item.is_object() || (type != item.end() && type->is_string()) || !item.contains("Position")) {
        return ConvertOlderForm(item);
    }
    auto d = std::make_shared<CommentDescriptor>();
    d->ApplyJson(item);
    // Set after the JSON is applied, so that a saved type cannot turn the descriptor into another
    // kind.
    d->Type = pid::sketch::SketchItemType::Comment;
    return d;
}

// Configuration() shared these configurations with the sketches' service, which would otherwise go
// on holding them after this manager is gone. Slots that were not filled are skipped.
SvgCommentManager::~SvgCommentManager() {
    auto* configs = _services.SheetSketches();
    for (const Sheet& sheet : _sheets) {
        for (const SketchConfigPtr& config : {sheet.Comments, sheet.IsolationPoints}) {
            if (configs != nullptr && config) {
                configs->RemoveSketchConfig(config);
            }
        }
    }
}

// The identifier is computed from the path, so a sheet's isolation points have the same one in
// every session. "Sheets\A.svg" and "sheets\a.SVG" are both hashed as
// "isolationpoints:sheets\a.svg", and the 16 bytes of an MD5 digest exactly fill a Guid. Changing
// the prefix or the folding would change the identifiers.
core::Guid SvgCommentManager::IsolationPointsIdentifier(const std::string& sheetPath) {
    const std::string folded = base::Ascii::Lower("IsolationPoints:" + sheetPath);
    const auto digest = shared::Md5(folded);
    return core::Guid::FromByteArray(std::span<const std::uint8_t>(digest.data(), digest.size()));
}

// Returns the sheet's configuration of the wanted kind and makes what is missing, so asking for
// one has a lasting effect. Use Holder() to look without creating.
SketchConfigPtr SvgCommentManager::Configuration(const std::string& sheetPath, bool isolationPoints) {
    auto sheet = std::find_if(_sheets.begin(), _sheets.end(), [&](const Sheet& s) {
        return base::Ascii::EqualsIgnoreCase(s.Path, sheetPath);
    });
    if (sheet == _sheets.end()) {
        _sheets.push_back(Sheet{sheetPath, nullptr, nullptr});
        // Adding an entry can invalidate the iterator from the search, so it is taken again. The
        // entry keeps the path as first spelled; later spellings that differ only in case find it.
        sheet = std::prev(_sheets.end());
    }
    // A reference to the slot itself, so the assignment below stores the new configuration in the
    // sheet's entry.
    SketchConfigPtr& config = isolationPoints ? sheet->IsolationPoints : sheet->Comments;
    if (!config) {
        config = std::make_shared<pid::sketch::SorviPidSketchConfig>();
        // Plain comments get a new random identifier whenever their configuration is made, unlike
        // isolation points.
        config->Identifier = isolationPoints ? IsolationPointsIdentifier(sheetPath) : core::Guid::NewGuid();
        config->DrawingElement = DrawingOf(_services, sheetPath);
        config->HoldsSheetComments = true;
        // Added only once its fields are filled in, so that the service receives it complete.
        if (auto* configs = _services.SheetSketches()) {
            configs->AddSketchConfig(config);
        }
    }
    return config;
}

// Searches both kinds on every known sheet, since an object id does not tell where its comment is
// kept. Null means that the comment is unknown.
SketchConfigPtr SvgCommentManager::Holder(const core::Guid& objectId, std::string* sheetPath) const {
    for (const Sheet& sheet : _sheets) {
        for (const SketchConfigPtr& config : {sheet.Comments, sheet.IsolationPoints}) {
            if (!config) {
                continue;
            }
            for (const auto& d : config->Descriptors) {
                if (pid::sketch::DescriptorObjectId(d) == objectId) {
                    // The path is written only on a match; for an unknown id the caller's string
                    // stays as it was, which is why SheetPathOf returns an empty one.
                    if (sheetPath != nullptr) {
                        *sheetPath = sheet.Path;
                    }
                    return config;
                }
            }
        }
    }
    return nullptr;
}

// Returns the kept descriptor itself and not a copy: SetText and Change write through it. A
// descriptor with this id that is not a comment gives null.
SheetCommentDescriptor SvgCommentManager::KeptDescriptor(const core::Guid& objectId) const {
    const SketchConfigPtr config = Holder(objectId);
    if (!config) {
        return nullptr;
    }
    for (const auto& d : config->Descriptors) {
        if (pid::sketch::DescriptorObjectId(d) == objectId) {
            return std::dynamic_pointer_cast<CommentDescriptor>(d);
        }
    }
    return nullptr;
}

// Gives the comment's present state. A shown item is asked first, because it is what the user
// sees; with none, a clone of the kept descriptor is returned, so that changes to the result do
// not reach the stored one.
SheetCommentDescriptor SvgCommentManager::Descriptor(const core::Guid& objectId) const {
    SheetCommentDescriptor kept = KeptDescriptor(objectId);
    SvgComment* item = Find(objectId);
    if (item == nullptr) {
        return kept ? std::static_pointer_cast<CommentDescriptor>(kept->Clone()) : nullptr;
    }
    auto fresh = std::dynamic_pointer_cast<CommentDescriptor>(item->Serialize());
    if (fresh && kept) {
        // What the item does not carry stays as kept.
        fresh->IsolationPointCustomAttributes = kept->IsolationPointCustomAttributes;
        fresh->AssociatedElement = kept->AssociatedElement;
        fresh->LayerName = kept->LayerName;
    }
    return fresh;
}

std::string SvgCommentManager::SheetPathOf(const core::Guid& objectId) const {
    std::string path;
    (void)Holder(objectId, &path);
    return path;
}

// The view in front is asked before the others, because a sheet open in several views has an item
// on each. Otherwise the first loaded view with the comment decides. The empty id is refused so
// that it cannot match an item without an identifier.
SvgComment* SvgCommentManager::Find(const core::Guid& objectId) const {
    if (objectId.IsEmpty()) {
        return nullptr;
    }
    if (pid::SorviPidView* current = pid::SorviPidView::Current()) {
        if (SvgComment* item = ItemOn(*current, objectId)) {
            return item;
        }
    }
    const auto items = ItemsOf(_services.Viewer(), objectId);
    return items.empty() ? nullptr : items.front().second;
}

ElementIdentifier SvgCommentManager::SelectedCommentId() const {
    return SelectedCommentAndId().second;
}

SvgComment* SvgCommentManager::SelectedComment() const {
    return SelectedCommentAndId().first;
}

// Item and id come from one walk over the selection, so they belong together. Elements that are
// not sketch items, and sketch items that are not comments, are passed over, and the first comment
// left wins.
std::pair<SvgComment*, ElementIdentifier> SvgCommentManager::SelectedCommentAndId() const {
    pid::SorviPidView* view = pid::SorviPidView::Current();
    pid::SorviPidController* controller = _services.Viewer();
    if (view == nullptr || controller == nullptr) {
        return {nullptr, ElementIdentifier::Empty};
    }
    const auto& items = pid::sketch::SorviPidSketchItems::Of(*view);
    for (const ElementIdentifier& id : controller->SelectedElements()) {
        if (id.Source != model::elements::ElementSource::SorviPidSketch) {
            continue;
        }
        // The registry may still list an item whose scene object is destroyed, so being found
        // there is not enough.
        if (auto* comment = dynamic_cast<SvgComment*>(items.ItemOf(id));
            comment != nullptr && !comment->isDestroyed()) {
            return {comment, id};
        }
    }
    return {nullptr, ElementIdentifier::Empty};
}

// Unlike SelectedCommentId this accepts an element of any kind, but only the first of the
// selection.
ElementIdentifier SvgCommentManager::GetSelectedElementId() const {
    pid::SorviPidController* controller = _services.Viewer();
    if (controller == nullptr || controller->CurrentView() == nullptr) {
        return ElementIdentifier::Empty;
    }
    const auto selected = controller->SelectedElements();
    return selected.empty() ? ElementIdentifier::Empty : selected.front();
}

// Proposes the text's place and the line's anchor, in the order CreateComment takes them. The
// anchor is the centre of the path's bounding box: vertices (0, 0), (100, 0) and (100, 40) give
// the anchor (50, 20) and the text place (60, 50). The centre need not lie on the path itself.
std::optional<std::pair<Vector2, Vector2>> SvgCommentManager::GetDefaultPosition(
    const ElementIdentifier& parentId) const {
    pid::SorviPidView* view = pid::SorviPidView::Current();
    const pid::SorviPidLinePath* path = view != nullptr && view->ElementContainer != nullptr
                                            ? view->ElementContainer->GetPath(parentId)
                                            : nullptr;
    // The minimum and maximum below are dereferenced, which needs at least one vertex.
    if (path == nullptr || path->OriginalVertices.empty()) {
        return std::nullopt;
    }
    const auto& vertices = path->OriginalVertices;
    const auto [minX, maxX] = std::minmax_element(vertices.begin(), vertices.end(),
                                                  [](const auto& a, const auto& b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(vertices.begin(), vertices.end(),
                                                  [](const auto& a, const auto& b) { return a.y < b.y; });
    const Vector2 centre((minX->x + maxX->x) / 2.0F, (minY->y + maxY->y) / 2.0F);
    return std::pair(centre + Vector2(10, 30), centre);
}

bool SvgCommentManager::IsIsolationPointEnabled() const {
    const core::GuiStateHandler* state = _services.GuiState;
    if (state == nullptr) {
        return false;
    }
    // A setting that is absent or not a boolean counts as off.
    return state->Get(core::ConfigKey::CommentsIsolationPoint).As<bool>().value_or(false);
}

// The answer has three values: nothing while there is no model or no usable attribute store, false
// when the store has no isolation point attribute, true when it has one. Callers must not take the
// empty answer for false.
std::optional<bool> SvgCommentManager::IsIsolationPointSession(
    const attributes::CustomAttributeRepositoryManager* manager) {
    // No model is loaded before the start screen's choice and between models.
    if (manager == nullptr) {
        return std::nullopt;
    }
    const auto store = (*manager)[model::AttributeSource::SorviPid];
    if (!store || !store->IsAvailable()) {
        return std::nullopt;
    }
    for (const auto& attribute : store->GetCustomAttributes()) {
        for (const auto& source : attribute->Definition().SourceDefinitions) {
            // One matching source is enough, even when the attribute is put together from several.
            if (base::Ascii::EqualsIgnoreCase(source.SourceAttribute, IsolationPointAttributeName)) {
                return true;
            }
        }
    }
    return false;
}

// Needs a view in front with a drawing; without it the result is null and the caller's descriptor
// is left untouched. Null can also mean that the comment was kept but its item could not be made,
// and then the descriptor is set.
SvgComment* SvgCommentManager::CreateComment(const std::string& text, Vector2 position, Vector2 anchor,
                                             const core::Guid& related, SheetCommentDescriptor& descriptor) {
    pid::SorviPidView* view = pid::SorviPidView::Current();
    if (view == nullptr || !view->Drawing()) {
        return nullptr;
    }
    descriptor = pid::sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(
        pid::sketch::SketchItemType::Comment);
    descriptor->ObjectId = core::Guid::NewGuid();
    descriptor->Text = text;
    descriptor->Position = position;
    descriptor->RelatedObjectUid = related;
    descriptor->StartPosition = anchor;
    descriptor->Visible = true;
    descriptor->LineVisible = true;
    // The setting is read once, at creation. It decides which of the sheet's two configurations
    // takes the comment, so switching it later does not move existing comments.
    descriptor->IsIsolationPoint = IsIsolationPointEnabled();
    AddLoadedComment(descriptor, view->Drawing()->Path());
    // The items are made from clones inside AddLoadedComment, so the one on this view has to be
    // looked up by id.
    return ItemOn(*view, descriptor->ObjectId);
}

void SvgCommentManager::AddLoadedComment(const SheetCommentDescriptor& descriptor,
                                         const std::string& sheetPath) {
    if (!descriptor) {
        return;
    }
    // An id that is already kept, on whichever sheet, is ignored without an announcement, so
    // loading the same comment twice leaves one.
    if (Holder(descriptor->ObjectId)) {
        return;
    }
    // The descriptor is kept before items are made. A comment whose sheet is not open, or whose
    // item fails, is therefore still stored.
    Configuration(sheetPath, descriptor->IsIsolationPoint)->AddDescriptor(descriptor);
    MakeItems(descriptor, sheetPath);
    Changed();
}

// Puts an item on the loaded views of the sheet that lack one. Views that already show the comment
// are skipped, so repeating the call makes no duplicates.
void SvgCommentManager::MakeItems(const SheetCommentDescriptor& descriptor, const std::string& sheetPath) {
    for (pid::SorviPidView* view : LoadedViews(_services.Viewer())) {
        if (!Shows(view, sheetPath) || view->ElementContainer == nullptr ||
            ItemOn(*view, descriptor->ObjectId) != nullptr) {
            continue;
        }
        // The item goes on that sheet, whichever is in front; the sheet's comments keep its saved form
        // themselves, so no sketch collects it.
        pid::sketch::ScopedSketchItemServices redirect;
        // The redirection lasts for one turn of the loop, so the next view starts again from the
        // services in force before.
        redirect->CurrentView = [view] { return view; };
        redirect->DescriptorCreated = nullptr;
        // A failure is logged and the loop goes on, so one view that cannot show the comment does
        // not keep it from the others.
        try {
            // The item is built from its own copy, so the descriptor in the configuration is not
            // shared with the scene.
            auto copy = descriptor->Clone();
            (void)pid::sketch::SketchItemFactory::CreateSketchItem(*copy);
        } catch (const std::exception& error) {
            core::Logger().LogError("The comment " + descriptor->ObjectId.ToString() +
                                    " could not be shown on " + sheetPath + ": " + error.what());
        }
    }
}

// Returns the comment's last state, or null when it was unknown. That state has to be read first,
// because it comes from the item and the kept descriptor that the next steps remove.
SheetCommentDescriptor SvgCommentManager::RemoveComment(const core::Guid& objectId) {
    SheetCommentDescriptor current = Descriptor(objectId);
    for (const auto& [view, item] : ItemsOf(_services.Viewer(), objectId)) {
        DeleteItem(*view, *item);
    }
    if (const SketchConfigPtr config = Holder(objectId)) {
        config->RemoveDescriptors(objectId);
    }
    // The current comment is cleared when it is the one removed, so that a following EditComment
    // does not aim at it.
    if (CurrentComment == objectId) {
        CurrentComment = core::Guid();
    }
    if (current) {
        Changed();
    }
    return current;
}

void SvgCommentManager::EditComment(const std::string& text) {
    if (!CurrentComment.IsEmpty()) {
        SetText(CurrentComment, text);
    }
}

// The kept text is set before listeners are called, so a handler that reads the comment finds the
// new text. Listeners for this one comment hear of it before the general change is announced. An
// unknown id does nothing, not even raise the event.
void SvgCommentManager::SetText(const core::Guid& objectId, const std::string& text) {
    const SheetCommentDescriptor kept = KeptDescriptor(objectId);
    if (!kept) {
        return;
    }
    kept->Text = text;
    for (const auto& [view, item] : ItemsOf(_services.Viewer(), objectId)) {
        item->EditComment(text);
    }
    _editCommentEvent.Invoke(objectId, text);
    Changed();
}

// The common path for changes of appearance: one function alters the kept descriptor, the other
// the items on the loaded views. Either side may be missing, as with a comment whose sheet is
// closed. It does not call Changed(), so comment listeners are not told.
void SvgCommentManager::Change(const core::Guid& objectId,
                               const std::function<void(CommentDescriptor&)>& saved,
                               const std::function<void(SvgComment&)>& shown) {
    if (const SheetCommentDescriptor kept = KeptDescriptor(objectId)) {
        saved(*kept);
    }
    for (const auto& [view, item] : ItemsOf(_services.Viewer(), objectId)) {
        shown(*item);
    }
    RequestScreenUpdate();
}

void SvgCommentManager::SetColor(const core::Guid& objectId, const math::types::Color& color) {
    Change(
        objectId, [&](CommentDescriptor& d) { d.Color = color; },
        [&](SvgComment& item) { item.SetCommentColor(color); });
}

void SvgCommentManager::SetVisible(const core::Guid& objectId, bool visible) {
    Change(
        objectId, [&](CommentDescriptor& d) { d.Visible = visible; },
        [&](SvgComment& item) { item.SetActive(visible); });
}

void SvgCommentManager::SetLineVisible(const core::Guid& objectId, bool visible) {
    Change(
        objectId, [&](CommentDescriptor& d) { d.LineVisible = visible; },
        [&](SvgComment& item) { item.SetLineVisible(visible); });
}

// Carries a choice made elsewhere over to the view in front. A comment without an item there,
// because it is on another sheet or unknown, leaves the selection as it is.
void SvgCommentManager::SelectedCommentChanged(const core::Guid& objectId) {
    pid::SorviPidView* view = pid::SorviPidView::Current();
    SvgComment* item = view != nullptr ? ItemOn(*view, objectId) : nullptr;
    if (item == nullptr) {
        return;
    }
    const auto& selected = view->State().CurrentSelection();
    // When the comment is already the whole selection, there is nothing to update or redraw. If it
    // is one of several selected, the selection is still set to it alone.
    if (selected && selected->size() == 1 && selected->contains(item->ElementId)) {
        return;
    }
    view->State().UpdateSelection({item->ElementId}, true);
    RequestScreenUpdate();
}

void SvgCommentManager::DeleteComment(const core::Guid& objectId, bool showMessage,
                                      std::function<void(bool)> done) {
    const SheetCommentDescriptor kept = KeptDescriptor(objectId);
    // An unknown comment is answered with false at once, and the user is not asked.
    if (!kept) {
        if (done) {
            done(false);
        }
        return;
    }
    // The action holds the id rather than the descriptor, and RemoveComment looks the comment up
    // again. If it has gone by the time the answer comes, the removal finds nothing and announces
    // nothing.
    ConfirmDeletion(
        _services.Messagebox(), showMessage,
        shell::Localize("Attributes/Comments/CommentManager/TXT_DeleteComment") + ": " +
            kept->Text.value_or("") + "?",
        _alive, [this, objectId] { (void)RemoveComment(objectId); }, std::move(done));
}

bool SvgCommentManager::IsIsolationPoint(const core::Guid& objectId) const {
    const SheetCommentDescriptor kept = KeptDescriptor(objectId);
    return kept != nullptr && kept->IsIsolationPoint;
}

std::vector<SvgComment*> SvgCommentManager::GetCurrentComments() const {
    pid::SorviPidView* view = pid::SorviPidView::Current();
    return view != nullptr ? pid::annotate::SheetComments(*view) : std::vector<SvgComment*>{};
}

// Lists sheets in the order they were first used, a sheet's plain comments before its isolation
// points. The pointers are the kept descriptors themselves, so writing to one alters the stored
// comment without telling the views or listeners.
std::vector<SheetCommentDescriptor> SvgCommentManager::Comments() const {
    std::vector<SheetCommentDescriptor> all;
    for (const Sheet& sheet : _sheets) {
        for (const SketchConfigPtr& config : {sheet.Comments, sheet.IsolationPoints}) {
            if (!config) {
                continue;
            }
            for (const auto& d : config->Descriptors) {
                if (auto comment = std::dynamic_pointer_cast<CommentDescriptor>(d)) {
                    all.push_back(std::move(comment));
                }
            }
        }
    }
    return all;
}

// Called after the descriptors and items are up to date, because the listeners run inside this
// call and may read the comments at once. The message is left out when there is no message
// service, but the event and the redraw still follow.
void SvgCommentManager::Changed() {
    if (auto* messages = _services.Messages) {
        messages->Send(core::MessageType::SVGCommentChanged, true);
    }
    _onCommentsChanged.Invoke();
    RequestScreenUpdate();
}

}  // namespace qzr::annotations
