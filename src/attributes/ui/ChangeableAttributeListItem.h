#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>

#include "attributes/customattributes/CustomAttributeEditController.h"

class QLabel;
class QMouseEvent;
class QPalette;
class QPushButton;

namespace qzr::attributes {

// A row of the custom attributes panel: the attribute's name, its value editor (MakeCustomValueEditor) and
// Reset, which sets the row's source values back to the attribute's default. While what is entered in the
// editor is invalid, the whole row shows the error background.
class ChangeableAttributeListItem final : public QWidget {
public:
    ChangeableAttributeListItem(QWidget* parent, const QString& displayName, QWidget* valueInput,
                                std::shared_ptr<ChangeableCustomAttribute> attribute);

    static QColor ErrorBackgroundColor() { return QColor::fromRgbF(0.9f, 0.1f, 0.1f, 0.5f); }

    // The key label's colour: the palette's disabled text while the editor takes no input (white text
    // would vanish on the desktop's light panels), red for the attribute the objects are coloured by, the
    // edit-mode colour for the other custom attributes, pale yellow for other rows.
    static QColor LabelColor(const QPalette& palette, bool interactable, bool isCustomAttribute,
                             bool isColouring);

    QLabel* KeyLabel() const { return _keyLabel; }
    QWidget* ValueInput() const { return _valueInput; }
    // Whether the editor takes input.
    bool Interactable() const;
    void SetKeyLabelColor(const QColor& color);
    // A double click on the row.
    std::function<void()> OnDoubleClick;
    QPushButton* ButtonReset() const { return _buttonReset; }
    const std::shared_ptr<ChangeableCustomAttribute>& CustomAttribute() const { return _attribute; }
    bool IsCustomAttribute() const { return _attribute != nullptr; }
    // Whether what the editor holds may be committed.
    bool InputIsValid() const;
    // The background follows the editor's validity: clear when valid, the error colour when not.
    void RefreshValidityColor();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* _keyLabel = nullptr;
    QWidget* _valueInput = nullptr;
    QPushButton* _buttonReset = nullptr;
    std::shared_ptr<ChangeableCustomAttribute> _attribute;
};

// Makes the rows of the custom attributes panel.
class ChangeableAttributeListItemFactory {
public:
    // The row of `row` (the index-th row of `editor`, which must outlive it), named by `displayName`, or by
    // the attribute's name when that is empty.
    static ChangeableAttributeListItem* Create(QWidget* parent, CustomAttributeEditController& editor,
                                               std::size_t index, const CustomAttributeEditRow& row,
                                               const QString& displayName = {});
};

}  // namespace qzr::attributes
