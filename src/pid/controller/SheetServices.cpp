/*
 * Passes the questions of the search, attributes and sheet view code on to the gesture controller,
 * the sheets' repository and the view loader, converting types on the way. The classes that need
 * the repository lock their weak pointer anew in each call, so once it is gone they answer empty
 * or do nothing. The view loader is held as a plain pointer beside its lifetime token, and that
 * token has to be checked before the pointer is used. Rows made by ElementSheets::DrawingsFor come
 * back to ElementSheets::Open, which finds the drawing again by its display path.
 */
#include "pid/controller/SheetServices.h"

#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"
#include "interaction/input/GestureController.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/SheetViewerHooks.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/PDFRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::pid {

using model::elements::ElementIdentifier;

SheetGesture SheetGestures::CurrentGesture() const {
    const interaction::Gesture g = interaction::GestureController::GetGesture();
    SheetGesture sheet;
    sheet.ShouldCameraMove = g.ShouldCameraMove;
    sheet.DeltaY = g.DeltaY;
    sheet.Zoom = g.Zoom;
    // The mode is carried over by its number, so both enums must keep the same values in the same
    // order. A mode added to one of them alone would arrive here as a different or unnamed mode.
    sheet.MoveMode = static_cast<SheetGesture::Mode>(static_cast<int>(g.Mode));
    sheet.ZoomPosition = g.ZoomPosition;
    return sheet;
}

bool SheetGestures::PanModeActive() const {
    // Without a state the answer is false before any setting is read. The setting alone is not
    // enough: the button must be down at the moment of the call.
    return _state != nullptr && _state->GetValue<bool>(core::ConfigKey::SorviPidPanMode) &&
           engine::Input::GetMouseButton(0);
}

bool SheetPointer::PointerIsOverView() const {
    return interaction::GestureController::PointerIsOverModel();
}

std::optional<Vector2> SheetPointer::HoverPoint() const {
    return LeaderLineHoverPoint();
}

ISheetPointer::Gesture SheetPointer::CurrentGesture() const {
    switch (interaction::GestureController::GetGesture().Mode) {
        case interaction::Gesture::MoveMode::Pan:
        // Rotating counts as panning for the pointer's readers, while
        // SheetGestures::CurrentGesture hands the mode on unchanged.
        case interaction::Gesture::MoveMode::Rotate:
            return Gesture::Pan;
        case interaction::Gesture::MoveMode::Zoom:
            return Gesture::Zoom;
        default:
            return Gesture::None;
    }
}

SheetSearchViews::SheetSearchViews(const std::shared_ptr<SorviPidRepository>& repository,
                                   ViewLoadManager& views,
                                   std::function<platform::IMessageBoxService*()> boxes)
    : _repository(repository),
      _views(&views),
      _viewsLifetime(views.lifetimeToken()),
      _boxes(std::move(boxes)) {}

SheetSearchViews::DrawingHits SheetSearchViews::GetRelatedDrawings(
    const std::vector<ElementIdentifier>& hits) {
    DrawingHits groups;
    const auto repository = _repository.lock();
    if (!repository) {
        return groups;
    }
    // The groups are moved out of the repository's answer, so that answer has to be a collection
    // of its own and not a reference to what the repository keeps.
    for (auto& [drawing, elements] : repository->GetRelatedDrawings(hits)) {
        groups.emplace_back(std::move(drawing), std::move(elements));
    }
    return groups;
}

// The reverse of GetRelatedDrawings: the search holds its drawings as const, the repository's type
// takes them mutable. The cast copies only the pointer, so both sides still share one drawing
// object.
void SheetSearchViews::SetSelection(const DrawingHits& groups) {
    SorviPidRepository::RelatedDrawings related;
    for (const auto& [drawing, elements] : groups) {
        related.emplace_back(std::const_pointer_cast<DrawingElement>(drawing), elements);
    }
    if (const auto repository = _repository.lock()) {
        repository->SetSelection(related);
    }
}

void SheetSearchViews::AskOpenRelated(const std::vector<ElementIdentifier>& hits,
                                      const std::string& message) {
    auto* boxes = _boxes ? _boxes() : nullptr;
    // The number put into the message counts drawings, not hits: five hits spread over two
    // drawings give 2.
    const std::string text = core::Format(message, GetRelatedDrawings(hits).size());
    if (boxes == nullptr) {
        core::Logger().LogWarning(text + " (no one to ask: the drawings stay closed)");
        return;
    }
    // The answer may come after this call has returned, so the callback keeps its own copy of the
    // hits and only a weak reference to this object. That needs the object to be owned by a
    // shared_ptr; otherwise the lock fails and a Yes opens nothing.
    boxes->ShowYesNo(
        text, "", platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
        [self = weak_from_this(), hits](platform::MessageBoxResult answer) {
            const auto views = self.lock();
            // The loader is looked up again here because it may have gone while the question was
            // open.
            if (answer == platform::MessageBoxResult::Yes && views && views->Views() != nullptr) {
                views->Views()->OpenAllPids(hits);
            }
        });
}

void SheetSearchViews::Open(const std::vector<Drawing>& drawings, bool explicitFit) {
    std::vector<std::shared_ptr<DrawingElement>> sheets;
    for (const auto& drawing : drawings) {
        sheets.push_back(std::const_pointer_cast<DrawingElement>(drawing));
    }
    if (auto* views = Views()) {
        views->Open(sheets, explicitFit);
    }
}

void SheetSearchViews::SelectObjectsAndOpenPid(const std::vector<ElementIdentifier>& ids, bool zoom) {
    if (auto* views = Views()) {
        views->SelectObjectsAndOpenPid(ids, zoom);
    }
}

SheetSearchViews::Drawing SheetSearchViews::CurrentOpenPid() const {
    auto* views = Views();
    // Null also stands for a view loader that is gone.
    return views != nullptr ? views->GetCurrentOpenPid() : nullptr;
}

std::vector<SheetSearchViews::Drawing> SheetSearchViews::AllOpenPids() const {
    std::vector<Drawing> open;
    if (auto* views = Views()) {
        for (auto& sheet : views->GetAllOpenPids()) {
            open.push_back(std::move(sheet));
        }
    }
    return open;
}

// The pointer is never reset, so the token alone tells whether it still points to a loader.
// Methods of this class go through here and test for null instead of reading _views.
ViewLoadManager* SheetSearchViews::Views() const {
    return _viewsLifetime.expired() ? nullptr : _views;
}

// The fields of `drawings` are read at each call and not copied here, so lists and a controller
// filled in later are seen. The pointer itself must not be null, since only its fields are tested.
ElementSheets::ElementSheets(const std::shared_ptr<SorviPidRepository>& repository, ViewLoadManager& views,
                             std::weak_ptr<const model::elements::MasterElementStorage> elements,
                             std::shared_ptr<const PackageDrawings> drawings)
    : _repository(repository),
      _views(&views),
      _viewsLifetime(views.lifetimeToken()),
      _elements(std::move(elements)),
      _drawings(std::move(drawings)) {}

// Lists PDF drawings first, then documents, then sheets: one drawing, one document and two sheets
// give four rows in that order. Null entries are left out.
std::vector<attributes::DrawingItem> ElementSheets::DrawingsFor(const ElementIdentifier& element) const {
    std::vector<attributes::DrawingItem> items;
    // The drawings and documents that show the element: a drawing opened from its row zooms onto it.
    std::optional<core::Guid> uid;
    // Without the registry the rows are still listed, only without a GUID to zoom onto.
    if (const auto master = _elements.lock()) {
        uid = master->GetUid(element);
    }
    // One helper serves both lists, as a PDFRepository converts to a DrawingRepository. A list
    // that is absent or not ready adds no rows and does not hold up the others.
    const auto addFrom = [&](const DrawingRepository* pdfs, attributes::DrawingItem::Kind kind) {
        if (pdfs == nullptr || !pdfs->IsReady()) {
            return;
        }
        for (const auto& drawing : pdfs->GetDrawingsForUid(element)) {
            if (drawing) {
                // The display path is the row's key as well as its text: Open compares it with
                // DisplayPath of each drawing, so both places must build it the same way.
                items.push_back({kind, SorviPidRepository::DisplayPath(*drawing), uid});
            }
        }
    };
    addFrom(_drawings->Drawings, attributes::DrawingItem::Kind::Drawing);
    addFrom(_drawings->Documents, attributes::DrawingItem::Kind::Document);
    const auto repository = _repository.lock();
    // The PDF rows gathered so far are kept even when the sheets cannot be asked.
    if (!repository || !repository->IsReady()) {
        return items;
    }
    for (const auto& sheet : repository->GetDrawingsForUid(element)) {
        if (sheet) {
            items.push_back({attributes::DrawingItem::Kind::SorviPid, SorviPidRepository::DisplayPath(*sheet),
                             std::nullopt});
        }
    }
    return items;
}

// An empty list can mean no links or a repository that is not ready; ElementLinks::HasLink tells
// the two apart.
std::vector<ElementIdentifier> ElementSheets::Linked3DElements(const ElementIdentifier& pidElement) const {
    const auto repository = _repository.lock();
    if (!repository || !repository->IsReady()) {
        return {};
    }
    return repository->GetLinked3DUids(pidElement);
}

// PDF rows are searched for in their own list and opened by the PDF controller, sheet rows are
// resolved by the repository and opened by the view loader. A missing service ends the call
// silently, a path that is not found is logged.
void ElementSheets::Open(const attributes::DrawingItem& item) {
    if (item.Type != attributes::DrawingItem::Kind::SorviPid) {
        const bool document = item.Type == attributes::DrawingItem::Kind::Document;
        DrawingRepository* pdfs = document ? _drawings->Documents : _drawings->Drawings;
        PDFController* controller = _drawings->Controller.Get();
        if (pdfs == nullptr || controller == nullptr) {
            return;
        }
        for (const auto& drawing : pdfs->GetDrawings()) {
            // The first match wins, so of two drawings with the same display path the earlier in
            // the list opens.
            if (drawing && SorviPidRepository::DisplayPath(*drawing) == item.Text) {
                if (document) {
                    controller->OpenDocument(drawing, nullptr);
                } else {
                    controller->OpenDrawing(drawing, item.Focus, nullptr);
                }
                return;
            }
        }
        core::Logger().LogWarning("The drawing " + item.Text + " is not in the package's list.");
        return;
    }
    const auto repository = _repository.lock();
    // Both are needed: the repository finds the sheet, and _views may be used only while its token
    // lives.
    if (!repository || _viewsLifetime.expired()) {
        return;
    }
    if (auto sheet = repository->GetDrawingByDisplayPath(item.Text)) {
        _views->OpenPid(
            sheet, [] {}, std::nullopt);
    } else {
        core::Logger().LogWarning("The sheet " + item.Text + " is not in the package's sheet list.");
    }
}

ElementLinks::ElementLinks(const std::shared_ptr<SorviPidRepository>& repository,
                           std::shared_ptr<const PackageDrawings> drawings)
    : _repository(repository), _drawings(std::move(drawings)) {}

// Answers in three states: true or false once the source can be asked, and no value when it
// cannot. A caller must not read no value as "no link": while the sheets' repository is not ready,
// an element shown on two sheets gets no value, and afterwards true.
std::optional<bool> ElementLinks::HasLink(const ElementIdentifier& element, Kind kind) const {
    const auto sheets = _repository.lock();
    switch (kind) {
        case Kind::ThreeD:
            if (!sheets || !sheets->IsReady()) {
                return std::nullopt;
            }
            return !sheets->GetLinked3DUids(element).empty();
        case Kind::SorviPid:
            if (!sheets || !sheets->IsReady()) {
                return std::nullopt;
            }
            return !sheets->GetDrawingsForUid(element).empty();
        case Kind::Drawing:
            if (const DrawingRepository* drawings = _drawings->Drawings) {
                return !drawings->GetDrawingIdsForUid(element).empty();
            }
            return std::nullopt;
        case Kind::Pdf:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace qzr::pid
