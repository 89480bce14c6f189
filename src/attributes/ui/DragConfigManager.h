#pragma once

// The editors of the ordered attribute-key lists: the levels of the model hierarchy tree and the priority
// attributes of each attribute source. Each editor is a dialog with two lists side by side, the keys
// that are available and the chosen keys in their order; keys move between the lists, and change their
// place inside a list, by dragging them with the pointer. OK applies the chosen list, Cancel closes the
// editor unchanged, Reset puts the default into the editor.

#include <QDialog>
#include <QListWidget>
#include <QPointer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/files/AttributeSource.h"

class QLabel;
class QPushButton;
class QTimer;

namespace qzr::core {
class ExecutionController;
}

namespace qzr::attributes {

using model::AttributeSource;

class AttributeListEditor;

class DropAreaHandler;

// One row of a list: the key it shows (its Content), or the placeholder where a dragged key would land.
class DragItem final : public QListWidgetItem {
public:
    // A row showing `key`; without a key the placeholder, which never reacts to the pointer.
    explicit DragItem(const QString& key);
    DragItem();

    QString Content() const { return text(); }
    // Where the dragged copy's corner lies relative to the pointer.
    QPoint offset{10, 10};
    bool IsPlaceholder = false;
};

// Hands the pointer events of a list's viewport (presses, moves, releases: the drag and its drop) to the
// editor, naming the list they reached.
class DropAreaEventListener final : public QObject {
public:
    using Handler = std::function<bool(DropAreaHandler& receiver, QEvent* event)>;
    DropAreaEventListener(DropAreaHandler& receiver, Handler handler);

    DropAreaHandler* Receiver;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler _handler;
};

// One list of an editor: a row per key (a DragItem); while a key is dragged over it, an empty placeholder row
// shows where it would land.
class DropAreaHandler final : public QListWidget {
    Q_OBJECT
public:
    // A list with `resortOnDrop` stays sorted by key (ignoring case) instead of keeping the drop place.
    DropAreaHandler(bool resortOnDrop, QWidget* parent);
    ~DropAreaHandler() override;

    void Initialise(const std::vector<std::string>& keys);
    // The keys of the rows in their order; the placeholder is no key.
    std::vector<std::string> GetKeys() const;
    bool ResortOnDrop() const { return _resortOnDrop; }

    // The placeholder before `row` (or after it with `before` false); without a row at the end.
    void ShowDropPlaceHolder(QListWidgetItem* row, bool before);
    // Hides the placeholder; leaving a row for empty space in the list shows it at the end 0.2 s later,
    // unless it is shown elsewhere meanwhile.
    void HideDropPlaceHolder(bool fromRow);
    // The placeholder's row, or -1 while it is not shown.
    int PlaceHolderRow() const;
    // Puts the key where the placeholder stands (or sorts it in), removing the placeholder.
    void DropAtPlaceHolder(const QString& key);
    bool IsPlaceHolder(const QListWidgetItem* item) const { return item != nullptr && item == _placeHolder; }

    static constexpr int DelayedAppendMs = 200;

private:
    void Sort();

    bool _resortOnDrop;
    QListWidgetItem* _placeHolder = nullptr;
    QTimer* _delayedAppend;
};

class AttributeListEditor;

// What one editor does with its lists: fills them when it opens, applies the chosen keys on OK, and puts
// its default into them on Reset.
struct DragHandlerBase {
    std::function<void(AttributeListEditor&)> Fill;
    std::function<void(const std::vector<std::string>&)> Apply;
    std::function<void(AttributeListEditor&)> Reset;
};

// The sort of a list that stays sorted: keys ignoring case, the placeholder last.
struct DropObjectComparer {
    const QListWidgetItem* PlaceHolder = nullptr;
    // Whether `x` sorts before `y`.
    bool operator()(const QListWidgetItem* x, const QListWidgetItem* y) const;
};

// The editor of the attributes the automatic labels of one source show, over that source's labelling
// controller (the 3D one for the model, the P&ID one for sheets), whose three calls it is given.
struct AutomaticLabelingAttributesHandler {
    // The source whose labels the editor configures; the editor's opener writes it.
    model::AttributeSource AttributeSource = model::AttributeSource::Default;
    std::function<std::vector<std::string>()> AvailableAttributes;
    std::function<std::vector<std::string>()> SelectedAttributes;
    std::function<void(const std::vector<std::string>&)> SetSelectedAttributes;

    // Fill shows the controller's lists; OK sets its selection; Reset empties the selection, which puts
    // the controller back on its default, and shows the lists again.
    DragHandlerBase ToDragHandler() const;
};

// The dialog of one editor. The handler's three calls fill the lists, apply the chosen keys and reset.
class AttributeListEditor final : public QDialog {
    Q_OBJECT
public:
    using Handler = DragHandlerBase;

    // `termPrefix` names the editor's texts ("<prefix>/TXT_OK", ...); `titleTerm` its title.
    AttributeListEditor(const std::string& termPrefix, const std::string& titleTerm, Handler handler,
                        QWidget* parent);

    DropAreaHandler* AvailableKeys() const { return _available; }
    DropAreaHandler* SelectedKeys() const { return _selected; }
    QPushButton* OkButton() const { return _ok; }
    QPushButton* CancelButton() const { return _cancel; }
    QPushButton* ResetButton() const { return _reset; }
    // The copy of the dragged row that follows the pointer, while a drag runs.
    QLabel* DragCopy() const { return _dragCopy; }

    void OnOKButtonClick();
    void OnCancelButtonClick();
    void OnResetButtonClick();

private:
    // A pointer event that reached a list (through its DropAreaEventListener); true when it was taken.
    bool OnAreaEvent(DropAreaHandler& area, QEvent* event);
    DropAreaHandler* AreaAt(const QPoint& globalPosition) const;
    void BeginDrag(DropAreaHandler* area, QListWidgetItem* row, const QPoint& globalPosition);
    void DragTo(const QPoint& globalPosition);
    void EndDrag(const QPoint& globalPosition);

    Handler _handler;
    DropAreaHandler* _available;
    DropAreaHandler* _selected;
    QPushButton* _ok;
    QPushButton* _cancel;
    QPushButton* _reset;
    // The pressed row, until the pointer moved far enough to start a drag.
    QPointer<DropAreaHandler> _pressedArea;
    QListWidgetItem* _pressedRow = nullptr;
    QPoint _pressedAt;
    // The running drag.
    QLabel* _dragCopy = nullptr;
    DropAreaHandler* _dragSource = nullptr;
    QListWidgetItem* _dragRow = nullptr;
    QString _dragKey;
    DropAreaHandler* _hoveredArea = nullptr;
    QListWidgetItem* _hoveredRow = nullptr;
};

class AttributeKeyManager;

// What the editors reach of the open model: its attribute keys and the executor its tree's default levels
// are read on. Each getter gives what is there when it is called; none (no model open): the editors show
// empty lists and change nothing.
struct DragConfigServices {
    std::function<AttributeKeyManager*()> Keys = [] { return static_cast<AttributeKeyManager*>(nullptr); };
    std::function<core::ExecutionController*()> Executor = [] {
        return static_cast<core::ExecutionController*>(nullptr);
    };
};

// Opens the editors; registered in the service locator at start-up.
class DragConfigManager final {
public:
    DragConfigManager(QWidget* parent, DragConfigServices services)
        : _parent(parent), _services(std::move(services)) {}

    // Each editor opens beside the others (several may be open at once) and deletes itself when closed.
    AttributeListEditor* ShowTreeConfiguration();
    AttributeListEditor* ShowPriorityAttributes(AttributeSource source);
    AttributeListEditor* ShowAutoLabelingAttributes(AttributeSource source,
                                                    AutomaticLabelingAttributesHandler labelling);

    // The default levels of the tree: the package's configuration file read by a job, handed to the
    // callback on the main thread (empty without the file).
    void ResetTreeConfiguration(std::function<void(std::vector<std::string>)> callback) const;

private:
    QPointer<QWidget> _parent;
    DragConfigServices _services;
};

}  // namespace qzr::attributes
