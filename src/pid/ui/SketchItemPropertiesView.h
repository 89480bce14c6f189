#pragma once

// The properties view of the selected sketch item: over the bottom left corner of the view while one
// sketch item of the sheet in front is selected, a column of small editors, one per visible property,
// made by the property's type (labels, text and number inputs, drop-down lists, buttons). The editors
// are updated in place when the item's properties change and removed when the selection offers none.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "pid/sketch/SketchItemProperties.h"
#include "pid/ui/PidWindowServices.h"

class QFormLayout;
class QLabel;

namespace qzr::pid {

class SketchItemPropertiesView final : public QWidget {
    Q_OBJECT
public:
    // Follows the selection of the sheet in front of the viewer of `services`, while its tab bar shows a
    // sheet.
    SketchItemPropertiesView(QWidget* view, PidWindowServices services);

    // Shows the properties of a selected object, or none.
    void UpdateContent(sketch::ISketchPropertiesProvider* selected);
    void UpdateCurrentContent();
    void DisplayProperties(const std::shared_ptr<sketch::SketchPropertiesList>& list);
    void Reset();
    // The editor of a property, or null.
    QWidget* EditorOf(const std::string& id) const;
    std::size_t EditorCount() const { return _editors.size(); }

    // A free-standing editor for the button and label types; any other type is a label.
    static QWidget* GetNewInstance(sketch::SketchItemPropertyType type, QWidget* parent = nullptr);

    // Follows the selection of the sheet in front: called after every frame of the view.
    void Refresh();

    // The column the editors are made in.
    QWidget* const PropertiesPanel;

private:
    struct Editor {
        std::shared_ptr<sketch::SketchItemProperty> Property;
        QLabel* Caption = nullptr;
        QWidget* Widget = nullptr;
    };
    QWidget* Create(const std::shared_ptr<sketch::SketchItemProperty>& property);
    static void UpdateData(QWidget* widget, const sketch::SketchItemProperty& property);
    void Place();
    // The one sketch item selected on the sheet in front, or none.
    sketch::BaseSketchItem* SelectedSketchItem() const;

    PidWindowServices _services;
    QFormLayout* _layout;
    std::vector<Editor> _editors;
    std::shared_ptr<sketch::SketchPropertiesList> _list;
    const void* _currentItem = nullptr;
    std::unique_ptr<sketch::ISketchPropertiesProvider> _current;
};

}  // namespace qzr::pid
