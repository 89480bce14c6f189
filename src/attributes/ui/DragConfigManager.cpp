/*
 * Runs dialogs in which keys are dragged between an available and a chosen list, and ties them to
 * the attribute repositories or to a labelling controller. A Show method packs Fill, Apply and
 * Reset closures into a DragHandlerBase, which AttributeListEditor calls on opening, on OK and on
 * Reset. Pointer events pass from a list's viewport through DropAreaEventListener to OnAreaEvent,
 * which drives BeginDrag, DragTo and EndDrag in that order. The placeholder row links hovering to
 * dropping: a key lands at the row where it stands, unless the list sorts itself.
 */
#include "attributes/ui/DragConfigManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "attributes/keys_and_sets/AttributeConfigurationLoader.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/ui/SearchTerms.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::attributes {

namespace {

// The prefixes end in a slash because the editor appends the term name directly: kTreePrefix and
// "TXT_OK" give "Resources/Prefabs/UI/TreeConfiguration/TXT_OK".
constexpr const char* kTreePrefix = "Resources/Prefabs/UI/TreeConfiguration/";
constexpr const char* kPriorityPrefix = "Resources/Prefabs/UI/PriorityAttributes/";
constexpr const char* kAutoLabelPrefix = "Resources/Prefabs/UI/AutoLabelAttributes/";

// A null list becomes an empty vector, so the result can go straight to Initialise.
std::vector<std::string> Keys(const KeyList& list) {
    return list ? *list : std::vector<std::string>{};
}

// Asks the getter at every use instead of keeping a pointer, because the model can change while an
// editor is open. On null the callers leave their lists and the repository as they are.
IAttributeKeyRepository* Repository(const std::function<AttributeKeyManager*()>& manager,
                                    AttributeSource source) {
    auto* keys = manager();
    return keys != nullptr ? &(*keys)[source] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

DropAreaHandler::DropAreaHandler(bool resortOnDrop, QWidget* parent)
    : QListWidget(parent), _resortOnDrop(resortOnDrop), _delayedAppend(new QTimer(this)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The editor drags rows itself, with the pointer, so that the placeholder shows where a key lands.
    setDragEnabled(false);
    // Single shot, so one wait appends the placeholder once. ShowDropPlaceHolder stops the timer,
    // which keeps a late timeout from overriding a newer position.
    _delayedAppend->setSingleShot(true);
    _delayedAppend->setInterval(DelayedAppendMs);
    connect(_delayedAppend, &QTimer::timeout, this, [this] { ShowDropPlaceHolder(nullptr, false); });
}

// A QListWidget deletes the items it contains. A placeholder removed with takeItem belongs to this
// object, while one still in the list is left to the base class, or it would be deleted twice.
DropAreaHandler::~DropAreaHandler() {
    if (_placeHolder != nullptr && row(_placeHolder) < 0) {
        delete _placeHolder;
    }
}

DragItem::DragItem(const QString& key) : QListWidgetItem(key) {
    setData(Qt::UserRole, key);
}

DragItem::DragItem() : IsPlaceholder(true) {
    setFlags(Qt::NoItemFlags);
}

// The listener is a child of the viewport it watches, so Qt deletes it along with the list and the
// creator need not keep the pointer. The viewport is filtered because it, not the list widget
// around it, receives the mouse events over the rows.
DropAreaEventListener::DropAreaEventListener(DropAreaHandler& receiver, Handler handler)
    : QObject(receiver.viewport()), Receiver(&receiver), _handler(std::move(handler)) {
    receiver.viewport()->installEventFilter(this);
}

// Returning true keeps the event from the list; false lets its normal handling, such as selecting
// a row, go on.
bool DropAreaEventListener::eventFilter(QObject* watched, QEvent* event) {
    return watched == Receiver->viewport() && _handler && _handler(*Receiver, event);
}

// Shows the keys in the order given, without sorting. clear() deletes a placeholder that is in the
// list, so the pointer is nulled afterwards. Item pointers taken before this call are invalid
// after it, and the timer is stopped so that it cannot add a placeholder to the new rows.
void DropAreaHandler::Initialise(const std::vector<std::string>& keys) {
    _delayedAppend->stop();
    if (_placeHolder != nullptr && row(_placeHolder) < 0) {
        delete _placeHolder;  // shown nowhere, so the list does not own it
    }
    clear();
    _placeHolder = nullptr;
    for (const auto& key : keys) {
        addItem(new DragItem(QString::fromStdString(key)));
    }
}

std::vector<std::string> DropAreaHandler::GetKeys() const {
    std::vector<std::string> keys;
    for (int i = 0; i < count(); ++i) {
        if (!IsPlaceHolder(item(i))) {
            keys.push_back(item(i)->text().toStdString());
        }
    }
    return keys;
}

int DropAreaHandler::PlaceHolderRow() const {
    return _placeHolder != nullptr ? row(_placeHolder) : -1;
}

// The placeholder is taken out before the target's row is read, so that it does not shift the
// index. With rows A, placeholder, B, C and target C, the removal leaves C at row 2, and inserting
// before it gives A, B, placeholder, C. Without a target the index is count(), the end.
void DropAreaHandler::ShowDropPlaceHolder(QListWidgetItem* target, bool before) {
    _delayedAppend->stop();
    if (_placeHolder == nullptr) {
        _placeHolder = new DragItem();
        _placeHolder->setBackground(palette().alternateBase());
        _placeHolder->setSizeHint(QSize(0, fontMetrics().height() + 4));
    } else if (row(_placeHolder) >= 0) {
        takeItem(row(_placeHolder));
    }
    int index = count();
    if (target != nullptr) {
        const int at = row(target);
        // The placeholder is outside the list at this point and owned here, so it is deleted and
        // nulled; the next call makes a new one.
        if (at < 0) {
            core::Logger().Log("DropAreaHandler: row [" + target->text().toStdString() +
                               "] is not in the list.");
            delete _placeHolder;
            _placeHolder = nullptr;
            return;
        }
        index = at + (before ? 0 : 1);
        _placeHolder->setData(Qt::UserRole, "placeholder_" + target->text());
    }
    insertItem(index, _placeHolder);
}

// The item is kept for reuse and belongs to this object until it is inserted again. With `fromRow`
// false a pending wait is cancelled; otherwise the placeholder would turn up in a list the pointer
// has already left.
void DropAreaHandler::HideDropPlaceHolder(bool fromRow) {
    if (_placeHolder != nullptr && row(_placeHolder) >= 0) {
        takeItem(row(_placeHolder));
    }
    if (fromRow) {
        _delayedAppend->start();
    } else {
        _delayedAppend->stop();
    }
}

// Does nothing while the placeholder is not shown. EndDrag therefore checks PlaceHolderRow before
// it deletes the source row, or the key would vanish from both lists.
void DropAreaHandler::DropAtPlaceHolder(const QString& key) {
    const int at = PlaceHolderRow();
    if (at < 0) {
        return;
    }
    takeItem(at);
    auto* row = new DragItem(key);
    insertItem(at, row);
    if (!_resortOnDrop) {
        setCurrentItem(row);
        return;
    }
    Sort();
    // Sort rebuilt the rows through Initialise, which deleted `row`, so the new item is looked up
    // by its text.
    const auto found = findItems(key, Qt::MatchExactly);
    if (!found.empty()) {
        setCurrentItem(found.front());
    }
}

// Gives std::stable_sort the strict ordering it needs: an item is not before itself, null comes
// first and the placeholder last. "Area" and "area" count as equal, so neither sorts before the
// other.
bool DropObjectComparer::operator()(const QListWidgetItem* x, const QListWidgetItem* y) const {
    if (x == y) {
        return false;
    }
    if (x == nullptr || y == nullptr) {
        return x == nullptr;
    }
    if (x == PlaceHolder || y == PlaceHolder) {
        return y == PlaceHolder;
    }
    return QString::compare(x->text(), y->text(), Qt::CaseInsensitive) < 0;
}

// Collects the texts before Initialise deletes the rows they are read from. Keys that differ only
// in case keep their relative order, because the sort is stable.
void DropAreaHandler::Sort() {
    std::vector<const QListWidgetItem*> rows;
    for (int i = 0; i < count(); ++i) {
        if (!IsPlaceHolder(item(i))) {
            rows.push_back(item(i));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), DropObjectComparer{_placeHolder});
    std::vector<std::string> sorted;
    sorted.reserve(rows.size());
    for (const QListWidgetItem* row : rows) {
        sorted.push_back(row->text().toStdString());
    }
    Initialise(sorted);
}

// ---------------------------------------------------------------------------------------------------------

AttributeListEditor::AttributeListEditor(const std::string& termPrefix, const std::string& titleTerm,
                                         Handler handler, QWidget* parent)
    : QDialog(parent),
      _handler(std::move(handler)),
      _available(new DropAreaHandler(true, this)),
      _selected(new DropAreaHandler(false, this)),
      _ok(new QPushButton(SearchTerm(termPrefix + "TXT_OK"), this)),
      _cancel(new QPushButton(SearchTerm(termPrefix + "TXT_Cancel"), this)),
      _reset(new QPushButton(SearchTerm(termPrefix + "TXT_Reset"), this)) {
    // Closing through accept() or reject() deletes the dialog, so the pointers the Show methods
    // return are valid only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SearchTerm(termPrefix + titleTerm));
    _available->setObjectName("AvailableKeys");
    _selected->setObjectName("SelectedKeys");
    _ok->setObjectName("OkButton");
    _cancel->setObjectName("CancelButton");
    _reset->setObjectName("ResetButton");
    auto* lists = new QHBoxLayout();
    for (const auto& [area, term] :
         {std::pair{_available, "TXT_AvailableAttributes"}, std::pair{_selected, "TXT_SelectedAttributes"}}) {
        auto* column = new QVBoxLayout();
        column->addWidget(new QLabel(SearchTerm(termPrefix + term), this));
        column->addWidget(area);
        lists->addLayout(column);
        new DropAreaEventListener(
            *area, [this](DropAreaHandler& receiver, QEvent* event) { return OnAreaEvent(receiver, event); });
    }
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(_reset);
    buttons->addStretch();
    buttons->addWidget(_ok);
    buttons->addWidget(_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    connect(_ok, &QPushButton::clicked, this, &AttributeListEditor::OnOKButtonClick);
    connect(_cancel, &QPushButton::clicked, this, &AttributeListEditor::OnCancelButtonClick);
    connect(_reset, &QPushButton::clicked, this, &AttributeListEditor::OnResetButtonClick);
    _ok->setDefault(true);
    resize(520, 420);
    // Comes last because Fill reaches the lists through AvailableKeys and SelectedKeys.
    if (_handler.Fill) {
        _handler.Fill(*this);
    }
}

void AttributeListEditor::OnOKButtonClick() {
    if (_handler.Apply) {
        _handler.Apply(_selected->GetKeys());
    }
    accept();
}

void AttributeListEditor::OnCancelButtonClick() {
    reject();
}

void AttributeListEditor::OnResetButtonClick() {
    if (_handler.Reset) {
        _handler.Reset(*this);
    }
}

// Works in global coordinates because the viewport where the button was pressed goes on receiving
// the mouse events while the pointer is over the other list. Null means the pointer is over
// neither viewport.
DropAreaHandler* AttributeListEditor::AreaAt(const QPoint& globalPosition) const {
    for (DropAreaHandler* area : {_available, _selected}) {
        if (area->viewport()->rect().contains(area->viewport()->mapFromGlobal(globalPosition))) {
            return area;
        }
    }
    return nullptr;
}

// A press is noted but passed on, so the list still selects the row. A drag starts when the
// horizontal and vertical distances add up to startDragDistance(): with a distance of 10, a move
// of 6 and 4 starts it, one of 5 and 4 does not. During a drag, moves and the left release are
// consumed here. `receiver` stays the list where the press happened, not the one under the
// pointer.
bool AttributeListEditor::OnAreaEvent(DropAreaHandler& receiver, QEvent* event) {
    DropAreaHandler* area = &receiver;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QListWidgetItem* row = area->itemAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && row != nullptr && !area->IsPlaceHolder(row)) {
                _pressedArea = area;
                _pressedRow = row;
                _pressedAt = mouse->globalPosition().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->globalPosition().toPoint();
            if (_dragCopy != nullptr) {
                DragTo(at);
                return true;
            }
            if (_pressedArea != nullptr && (mouse->buttons() & Qt::LeftButton) != 0 &&
                (at - _pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                BeginDrag(_pressedArea, _pressedRow, at);
                DragTo(at);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Forgets the pressed row whichever button is released, so later moves cannot start a
            // drag from an old press.
            _pressedArea = nullptr;
            _pressedRow = nullptr;
            if (_dragCopy != nullptr && mouse->button() == Qt::LeftButton) {
                EndDrag(mouse->globalPosition().toPoint());
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

namespace {

// The dragged copy's offset from the pointer: the row's own.
QPoint DragOffset(const QListWidgetItem* row) {
    // A null row, or one that is not a DragItem, gets the default offset of (10, 10): with the
    // pointer at (100, 50) in the dialog, the copy's corner is at (110, 60).
    const auto* item = dynamic_cast<const DragItem*>(row);
    return item != nullptr ? item->offset : DragItem().offset;
}

}  // namespace

// The source row stays in its list during the drag, so a drop outside the lists has nothing to
// restore. The key is copied because EndDrag deletes the row before the key is inserted again.
void AttributeListEditor::BeginDrag(DropAreaHandler* area, QListWidgetItem* row,
                                    const QPoint& globalPosition) {
    _dragSource = area;
    _dragRow = row;
    _dragKey = row->text();
    // The copy is drawn over the dialog and lets the pointer through to the lists below it.
    _dragCopy = new QLabel(_dragKey, this);
    _dragCopy->setObjectName("dragging_" + _dragKey);
    _dragCopy->setAttribute(Qt::WA_TransparentForMouseEvents);
    _dragCopy->setAutoFillBackground(true);
    _dragCopy->setFrameShape(QFrame::Box);
    _dragCopy->resize(area->visualItemRect(row).size());
    _dragCopy->move(mapFromGlobal(globalPosition) + DragOffset(_dragRow));
    _dragCopy->show();
    _dragCopy->raise();
}

// Needs a running drag, as _dragCopy is used unchecked. Entering a list first puts the placeholder
// at the end; a row under the pointer then pulls it in front of that row.
void AttributeListEditor::DragTo(const QPoint& globalPosition) {
    _dragCopy->move(mapFromGlobal(globalPosition) + DragOffset(_dragRow));
    DropAreaHandler* area = AreaAt(globalPosition);
    if (area != _hoveredArea) {
        if (_hoveredArea != nullptr) {
            _hoveredArea->HideDropPlaceHolder(false);
        }
        _hoveredArea = area;
        _hoveredRow = nullptr;
        if (area != nullptr) {
            area->ShowDropPlaceHolder(nullptr, false);
        }
    }
    if (area == nullptr) {
        return;
    }
    QListWidgetItem* row = area->itemAt(area->viewport()->mapFromGlobal(globalPosition));
    // Once inserted before a row, the placeholder itself lies under the pointer. Treating it and
    // the row handled last as no change keeps it from jumping with each small move.
    if (row == _hoveredRow || area->IsPlaceHolder(row)) {
        return;
    }
    if (row != nullptr) {
        area->ShowDropPlaceHolder(row, true);
    } else if (_hoveredRow != nullptr) {
        // From a row into empty space of the list: the end, a moment later.
        area->HideDropPlaceHolder(true);
    }
    // Null is remembered for empty space too, so further moves there do not restart the wait.
    _hoveredRow = row;
}

// The source row goes first, and DropAtPlaceHolder then reads the placeholder's row afresh, so
// moves inside one list work: dragging A in A, B, placeholder, C leaves B, placeholder, C and ends
// as B, A, C. Without a placeholder in the list under the pointer the key stays where it was.
void AttributeListEditor::EndDrag(const QPoint& globalPosition) {
    delete _dragCopy;
    _dragCopy = nullptr;
    DropAreaHandler* target = AreaAt(globalPosition);
    if (target != nullptr && target == _hoveredArea && target->PlaceHolderRow() >= 0) {
        // The key leaves the list it came from, and lands where the placeholder stands.
        if (const int from = _dragSource->row(_dragRow); from >= 0) {
            delete _dragSource->takeItem(from);
        }
        target->DropAtPlaceHolder(_dragKey);
    }
    // Also stops a pending wait, which would otherwise show a placeholder after the drag is over.
    for (DropAreaHandler* area : {_available, _selected}) {
        area->HideDropPlaceHolder(false);
    }
    _dragSource = nullptr;
    _dragRow = nullptr;
    _hoveredArea = nullptr;
    _hoveredRow = nullptr;
}

// ---------------------------------------------------------------------------------------------------------

AttributeListEditor* DragConfigManager::ShowTreeConfiguration() {
    DragHandlerBase handler;
    const auto manager = _services.Keys;
    handler.Fill = [manager](AttributeListEditor& editor) {
        if (IAttributeKeyRepository* keys = Repository(manager, AttributeSource::Default)) {
            editor.AvailableKeys()->Initialise(keys->InactiveAttributeKeys());
            editor.SelectedKeys()->Initialise(Keys(keys->ActiveAttributeKeys()));
        }
    };
    handler.Apply = [manager](const std::vector<std::string>& chosen) {
        if (IAttributeKeyRepository* keys = Repository(manager, AttributeSource::Default)) {
            keys->SetAttributeKeys(chosen);
        }
    };
    // Changes the lists only; the repository is written when OK follows. The closure calls a
    // method of this manager, which therefore has to outlive the open editor.
    handler.Reset = [this, manager](AttributeListEditor& editor) {
        // The default may arrive after the editor was closed: then it has no lists to fill.
        ResetTreeConfiguration(
            [manager, shown = QPointer<AttributeListEditor>(&editor)](std::vector<std::string> keys) {
                IAttributeKeyRepository* repository = Repository(manager, AttributeSource::Default);
                if (shown == nullptr || repository == nullptr) {
                    return;
                }
                shown->AvailableKeys()->Initialise(Keys(repository->RealAttributeKeyList()));
                shown->SelectedKeys()->Initialise(keys);
            });
    };
    auto* editor = new AttributeListEditor(kTreePrefix, "TXT_TreeConfiguration", std::move(handler), _parent);
    editor->setObjectName("TreeConfiguration");
    editor->open();
    return editor;
}

// The closures hold a copy of this struct, so the caller's object need not live as long as the
// editor. Both getters must be set, because Fill calls them unchecked and an empty std::function
// throws.
DragHandlerBase AutomaticLabelingAttributesHandler::ToDragHandler() const {
    DragHandlerBase handler;
    handler.Fill = [labelling = *this](AttributeListEditor& editor) {
        editor.SelectedKeys()->Initialise(labelling.SelectedAttributes());
        editor.AvailableKeys()->Initialise(labelling.AvailableAttributes());
    };
    handler.Apply = SetSelectedAttributes;
    handler.Reset = [labelling = *this, fill = handler.Fill](AttributeListEditor& editor) {
        // Reaches the controller at once, without waiting for OK, unlike the resets of the other
        // two editors. It has to precede `fill`, which reads the selection back.
        labelling.SetSelectedAttributes({});
        fill(editor);
    };
    return handler;
}

AttributeListEditor* DragConfigManager::ShowAutoLabelingAttributes(
    AttributeSource source, AutomaticLabelingAttributesHandler labelling) {
    labelling.AttributeSource = source;
    auto* editor = new AttributeListEditor(kAutoLabelPrefix, "TXT_AutomaticLabelingAttributes",
                                           labelling.ToDragHandler(), _parent);
    editor->setObjectName(labelling.AttributeSource == AttributeSource::SorviPid ? "SheetLabelAttributes"
                                                                                 : "LabelAttributes");
    editor->open();
    return editor;
}

// Reset needs no job here: the default is no priority attributes, so the chosen list is emptied
// and the available one gets the full key list. The repository keeps its priorities until OK.
AttributeListEditor* DragConfigManager::ShowPriorityAttributes(AttributeSource source) {
    DragHandlerBase handler;
    const auto manager = _services.Keys;
    handler.Fill = [manager, source](AttributeListEditor& editor) {
        if (IAttributeKeyRepository* keys = Repository(manager, source)) {
            editor.AvailableKeys()->Initialise(keys->NonPriorityAttributeKeys());
            editor.SelectedKeys()->Initialise(keys->PriorityAttributeKeys());
        }
    };
    handler.Apply = [manager, source](const std::vector<std::string>& chosen) {
        if (IAttributeKeyRepository* keys = Repository(manager, source)) {
            keys->SetPriorityAttributes(chosen);
        }
    };
    handler.Reset = [manager, source](AttributeListEditor& editor) {
        if (IAttributeKeyRepository* keys = Repository(manager, source)) {
            editor.AvailableKeys()->Initialise(Keys(keys->AllAttributeKeysList()));
            editor.SelectedKeys()->Initialise({});
        }
    };
    auto* editor =
        new AttributeListEditor(kPriorityPrefix, "TXT_PriorityAttributes", std::move(handler), _parent);
    editor->setObjectName("PriorityAttributes");
    editor->open();
    return editor;
}

// Without an executor the callback runs before this method returns, with an empty list; otherwise
// it is handed to the job. Callers have to cope with both.
void DragConfigManager::ResetTreeConfiguration(std::function<void(std::vector<std::string>)> callback) const {
    auto* executor = _services.Executor();
    if (executor == nullptr) {
        callback({});
        return;
    }
    executor->EnqueueJob(std::make_shared<AttributeConfigurationLoader>(std::move(callback)));
}

}  // namespace qzr::attributes
