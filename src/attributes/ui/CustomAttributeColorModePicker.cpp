/*
 * Builds the "Colour by" row and the legend, and fills both from a colour controller that is held
 * only weakly. OnColorOptionsChanged rebuilds the option list. A pick then travels from the
 * drop-down through OnDropdownValueChanged to the picked item, which runs the controller's action
 * for that index. OnSelectedCustomAttributeChanged moves the shown choice and redraws the legend,
 * but leaves the options as they are. Both refreshes raise _isSynchronizingDropdownValue while
 * they set the drop-down, so that their own changes are not taken for the user's picks.
 */
#include "attributes/ui/CustomAttributeColorModePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/ui/CustomAttributeWidgetSupport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/PagingList.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::attributes {

using namespace custom_panel;

CustomAttributeColorModePicker::CustomAttributeColorModePicker(QWidget* parent) : QWidget(parent) {
    setObjectName("ColorModePickerPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _container = new QWidget(this);
    _container->setObjectName("ColorPickerContainer");
    auto* pickerLayout = new QHBoxLayout(_container);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(
        new QLabel(Term("Attributes/CustomAttributesPanel/TXT_ColourBy", "Colour by"), _container));
    _button = new QPushButton(_container);
    _button->setObjectName("ColorModePicker");
    _button->setToolTip(Term("RightMenu/CustomAttributes/TT_ColorPicker", "Colour picker"));
    auto* buttonLayout = new QHBoxLayout(_button);
    buttonLayout->setContentsMargins(6, 2, 6, 2);
    _caption = AddDropdownCaption(*_button, *buttonLayout);
    _button->setMinimumWidth(120);
    pickerLayout->addWidget(_button, 1);
    // The row stays hidden until OnColorOptionsChanged finds more than one option.
    _container->hide();
    layout->addWidget(_container);
    _legendContainer = new QWidget(this);
    _legendContainer->setObjectName("Legend");
    _legend = new QVBoxLayout(_legendContainer);
    _legend->setContentsMargins(0, 0, 0, 0);
    _legend->setSpacing(0);
    layout->addWidget(_legendContainer);

    // The drop-down is a component of this scene object, which the destructor has to destroy
    // explicitly.
    _object = engine::SceneObject::Create("ColorAttributePagingDropdown");
    shell::PagingDropdown* dropdown = _object->AddComponent<shell::PagingDropdown>(_button);
    dropdown->SetTemplate(shell::PagingListTemplate{});
    dropdown->ShowOnSubmit = true;
    dropdown->SetCaptionText(_caption);
    _dropdown = dropdown;
    dropdown->onValueChanged.Subscribe(
        [this](std::optional<std::int32_t> at) { OnDropdownValueChanged(at); });
}

CustomAttributeColorModePicker::~CustomAttributeColorModePicker() {
    // The drop-down goes at the end of the frame; its options call back into this picker, which goes now.
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        if (dropdown->IsDropdownShown()) {
            dropdown->Hide();
        }
        // The subscription and the options' lambdas both capture this, so both are detached before
        // the object is handed to Destroy.
        dropdown->onValueChanged.Clear();
        dropdown->SetItems(nullptr);
    }
    if (engine::SceneObject* object = _object.Get(); object != nullptr && !object->isDestroyed()) {
        engine::Destroy(object);
    }
}

// Only stores the pointer; the drop-down and the legend follow at the next call of the two refresh
// methods.
void CustomAttributeColorModePicker::SetColorController(std::weak_ptr<AbstractColorController> controller) {
    _colorController = std::move(controller);
}

void CustomAttributeColorModePicker::OnDropdownValueChanged(std::optional<std::int32_t> at) {
    // With three options, 0 to 2 pass, while -1, 3 and an empty value select nothing.
    if (_isSynchronizingDropdownValue || !at || !_options || *at < 0 ||
        static_cast<std::size_t>(*at) >= _options->Count()) {
        return;
    }
    _options->Item(static_cast<std::size_t>(*at)).Select();
}

void CustomAttributeColorModePicker::OnColorOptionsChanged() {
    shell::PagingDropdown* dropdown = _dropdown.Get();
    const std::shared_ptr<AbstractColorController> colors = _colorController.lock();
    auto options = std::make_shared<shell::BasicPagingList>();
    if (colors != nullptr) {
        const auto& offered = colors->ColorOptions();
        // Entry 0 is shown as the localised "None" whatever text the controller gives it; its
        // action still comes from the controller.
        for (std::size_t i = 0; i < offered.size(); ++i) {
            const std::string text =
                i == 0 ? Term("Attributes/CustomAttributesPanel/TXT_None", "None").toStdString()
                       : offered[i].Text;
            // The option is looked up when it is picked: the controller may have changed its list since.
            options->Add(std::make_shared<shell::ActionListViewItem<std::size_t>>(
                text,
                [this](const std::size_t& index) {
                    const std::shared_ptr<AbstractColorController> current = _colorController.lock();
                    if (current != nullptr && index < current->ColorOptions().size()) {
                        // The action is copied out before it runs, so it stays alive even if
                        // running it makes the controller replace its option list.
                        const auto action = current->ColorOptions()[index].Action;
                        action();
                    }
                },
                i));
        }
    }
    // Showing the controller's own choice selects nothing again (choosing the coloured attribute once more
    // would end its colouring).
    _isSynchronizingDropdownValue = true;
    // Keeping the same list that the drop-down shows lets OnDropdownValueChanged resolve a
    // reported index against what the user saw.
    _options = options;
    dropdown->SetItems(_options);
    dropdown->SetValue(colors != nullptr ? std::optional<std::int32_t>(colors->SelectedColorIndex())
                                         : std::nullopt);
    dropdown->RefreshShownValue();
    _isSynchronizingDropdownValue = false;
    // With "None" alone the count is 1 and the row is hidden; one more option makes it 2 and shows
    // the row.
    _container->setVisible(colors != nullptr && options->Count() > 1);
}

// Sets the choice by index only, so the options must already match the controller's list; after a
// change of that list, OnColorOptionsChanged has to come first.
void CustomAttributeColorModePicker::OnSelectedCustomAttributeChanged() {
    const std::shared_ptr<AbstractColorController> colors = _colorController.lock();
    _isSynchronizingDropdownValue = true;
    std::vector<std::string> labels;
    if (colors != nullptr) {
        _dropdown->SetValue(colors->SelectedColorIndex());
        // Only an attribute with a code list has legend lines; in the other cases the labels stay
        // empty and UpdateLegend clears the old ones.
        if (const auto& attribute = colors->CurrentAttribute();
            attribute && attribute->Definition().CodeList) {
            for (const auto& entry : attribute->Definition().CodeList->Entries) {
                labels.push_back(LegendText(*entry).toStdString());
            }
        }
    }
    UpdateLegend(labels);
    _isSynchronizingDropdownValue = false;
}

void CustomAttributeColorModePicker::UpdateLegend(const std::vector<std::string>& labels) {
    // The lines are plain labels that no event of theirs is delivering: they go at once.
    while (QLayoutItem* item = _legend->takeAt(0)) {
        // takeAt only removes the item from the layout, so the label and its layout item are
        // deleted separately.
        delete item->widget();
        delete item;
    }
    _legendItems.clear();
    for (const auto& label : labels) {
        auto* line = new QLabel(ToQt(label), _legendContainer);
        line->setObjectName("LegendItem");
        // LegendText produces HTML, so the format is set explicitly; other callers must escape
        // plain text themselves.
        line->setTextFormat(Qt::RichText);
        _legend->addWidget(line);
        _legendItems.push_back(line);
    }
}

}  // namespace qzr::attributes
