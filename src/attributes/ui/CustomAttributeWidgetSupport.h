#pragma once

// What the custom attributes panel and its row editors share: localised texts, the message boxes, the
// caption of a drop-down button, the legend line of a code-list entry and the edit mode of a focused row.

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "attributes/customattributes/CustomAttributeEditController.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace qzr::attributes {

struct CodeListEntry;

namespace custom_panel {

// The text of `key` in the user's language; `fallback` while there is none.
QString Term(std::string_view key, const char* fallback);
QString ToQt(const std::string& text);
// A message box over `parent` that goes when it is closed.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
// The caption of a drop-down's button and its arrow, which leave the clicks to the button.
QLabel* AddDropdownCaption(QPushButton& button, QHBoxLayout& layout);
// The coloured block and the value of a code-list entry, as rich text.
QString LegendText(const CodeListEntry& entry);

// A row is edited while its editor has the keyboard focus: its elements are shown as the edited ones
// (boxes in the 3D view, the others greyed on a sheet). Return or the focus moving on ends it; the
// list of a code-list editor opening does not.
class EditedRowFocus final : public QObject {
public:
    EditedRowFocus(QWidget* editor, CustomAttributeEditController& edits, std::size_t index)
        : QObject(editor), _edits(&edits), _index(index) {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                _edits->SetEditedRow(_index);
                break;
            case QEvent::FocusOut:
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                    End();
                }
                break;
            case QEvent::KeyRelease: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    End();
                }
                break;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void End() {
        if (_edits->EditedRow() == _index) {
            _edits->SetEditedRow(std::nullopt);
        }
    }

    CustomAttributeEditController* _edits;
    std::size_t _index;
};

}  // namespace custom_panel
}  // namespace qzr::attributes
