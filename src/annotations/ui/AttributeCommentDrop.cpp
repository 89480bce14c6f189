/*
 * Turns a dropped attribute row into a comment. An event filter on the view reads the row from the
 * drag's JSON data, accepts the drags it can read and leaves others to the view. On the drop it
 * hands source, value and key to the creating function, where the source decides between a sheet
 * comment and a comment on the selected object. The services are looked up at that moment, so they
 * may come and go while the filter stays installed.
 */
#include "annotations/ui/AttributeCommentDrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QWidget>

#include <utility>

#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "annotations/sheets/SheetSketchObjects.h"
#include "annotations/sheets/SvgCommentManager.h"
#include "attributes/panel/AttributesViewController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

namespace {

// The warning is logged even when there is no message box service. The function itself is tested
// first because calling an empty std::function throws.
void ShowError(const AttributeCommentServices& services, const std::string& text) {
    core::Logger().LogWarning(text);
    if (auto* boxes = services.MessageBoxes ? services.MessageBoxes() : nullptr) {
        boxes->ShowError(text);
    }
}

struct DroppedRow {
    model::AttributeSource Source = model::AttributeSource::Default;
    std::string Value;
    std::string Key;
};

// Gives nothing unless the data has a text Value and an integer Source equal to one of the two
// known sources. The number is checked before the cast, so no other enum value gets through.
std::optional<DroppedRow> ReadDrop(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(attributes::AttributeRowMimeType)) {
        return std::nullopt;
    }
    const QByteArray bytes = data->data(attributes::AttributeRowMimeType);
    // Parsing with exceptions off turns malformed text into a discarded value, which the is_object
    // test then rejects.
    const auto json = core::OrderedJson::parse(bytes.toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("Value") || !json["Value"].is_string() ||
        !json.contains("Source") || !json["Source"].is_number_integer()) {
        return std::nullopt;
    }
    const auto source = json["Source"].get<std::int64_t>();
    if (source != static_cast<std::int64_t>(model::AttributeSource::Default) &&
        source != static_cast<std::int64_t>(model::AttributeSource::SorviPid)) {
        return std::nullopt;
    }
    // Key is optional: if it is missing or not a text, the row is still accepted with an empty
    // key.
    const auto key = json.find("Key");
    return DroppedRow{static_cast<model::AttributeSource>(source), json["Value"].get<std::string>(),
                      key != json.end() && key->is_string() ? key->get<std::string>() : std::string()};
}

class DropFilter final : public QObject {
public:
    DropFilter(QWidget& view, AttributeCommentServices services)
        : QObject(&view), _services(std::move(services)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (ReadDrop(drag->mimeData())) {
                    drag->setDropAction(Qt::CopyAction);
                    drag->accept();
                    return true;
                }
                // Returning false passes the event on, so the view can still handle other kinds of
                // drag.
                return false;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const auto row = ReadDrop(drop->mimeData());
                if (!row) {
                    return false;
                }
                // The action is set before accept() and reported to the drag's source as a copy,
                // not a move.
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                CreateCommentFromAttribute(_services, row->Source, row->Value, row->Key);
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    AttributeCommentServices _services;
};

}  // namespace

bool CreateCommentFromAttribute(const AttributeCommentServices& services, model::AttributeSource source,
                                const std::string& value, const std::string& key) {
    // A blank value becomes a single space, so the comment's text is not empty.
    const std::string text = core::Utf8::IsBlank(value) ? std::string(" ") : value;
    trees::TreeManager* tree = services.Tree ? services.Tree() : nullptr;
    if (source == model::AttributeSource::SorviPid) {
        if (tree == nullptr || !CommentSVGObject::IsAvailable(trees::ObjectTypes::Model)) {
            ShowError(services, shell::Localize("App/AttributesPanel/TXT_NoSheetForComment"));
            return false;
        }
        const SheetSketchObjects* sketches = services.SketchObjects ? services.SketchObjects() : nullptr;
        const auto object = sketches != nullptr ? sketches->AddSheetComment(*tree) : nullptr;
        SvgCommentManager* sheets = object != nullptr ? object->Services()->CommentManager() : nullptr;
        if (sheets == nullptr) {
            return false;
        }
        sheets->SetText(object->ObjectId(), text);
        object->SetName(text);
        // The attribute name is set before the value change is announced; without a key both are
        // skipped and the comment stays a plain note.
        if (!key.empty()) {
            object->SetAttributeName(key);
            object->SetAttributeValueChanged();
        }
        return true;
    }
    // The manager is required even when a tree exists, although it makes the comment itself only
    // when there is none.
    CommentManager* manager = services.Comments ? services.Comments() : nullptr;
    if (manager == nullptr) {
        return false;
    }
    if (tree == nullptr) {
        return manager->CreateCommentForSelectedObject(text, true, true) != nullptr;
    }
    // The tree object makes the comment on the selected object (or tells the user to select one).
    auto object = std::dynamic_pointer_cast<CommentObject>(
        tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::Comment));
    // The new object may have no comment behind it, so both are checked before the text is set.
    if (!object || !object->Comment()) {
        return false;
    }
    object->Comment()->SetText(text);
    object->SetName(text);
    return true;
}

void AcceptAttributeDrops(QWidget& view, AttributeCommentServices services) {
    // Qt sends drag and drop events only to widgets that accept drops, so without this the filter
    // would see none.
    view.setAcceptDrops(true);
    // The view becomes the filter's parent and deletes it, so nothing else has to hold the
    // pointer.
    view.installEventFilter(new DropFilter(view, std::move(services)));
}

}  // namespace qzr::annotations
