#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qzr::engine {
class SceneObject;
}
namespace qzr::shell {
class BasicPagingList;
class PagingDropdown;
}  // namespace qzr::shell

namespace qzr::attributes {

class AbstractColorController;

// The colouring choice of a custom attributes panel: the options of its source's colour controller in a
// paging drop-down (shown when there is a choice; picking one starts or ends the colouring), and the
// legend of the coloured attribute's entries.
class CustomAttributeColorModePicker final : public QWidget {
public:
    explicit CustomAttributeColorModePicker(QWidget* parent);
    ~CustomAttributeColorModePicker() override;

    QWidget* ColorpickerContainer() const { return _container; }
    // The drop-down's button, which shows the chosen option.
    QPushButton* ColorModeButton() const { return _button; }
    shell::PagingDropdown* ColorAttributePagingDropdown() const { return _dropdown.Get(); }
    QWidget* LegendContainer() const { return _legendContainer; }
    const std::vector<QLabel*>& LegendItems() const { return _legendItems; }

    // The colour controller whose options are offered (it may go before the picker); none hides them.
    void SetColorController(std::weak_ptr<AbstractColorController> controller);
    void OnColorOptionsChanged();
    void OnSelectedCustomAttributeChanged();
    // The legend lines, one per rich-text label; none empties it.
    void UpdateLegend(const std::vector<std::string>& labels);

private:
    void OnDropdownValueChanged(std::optional<std::int32_t> at);

    std::weak_ptr<AbstractColorController> _colorController;
    QWidget* _container = nullptr;
    QPushButton* _button = nullptr;
    QLabel* _caption = nullptr;
    QWidget* _legendContainer = nullptr;
    QVBoxLayout* _legend = nullptr;
    std::vector<QLabel*> _legendItems;
    engine::Ref<engine::SceneObject> _object;
    engine::Ref<shell::PagingDropdown> _dropdown;
    std::shared_ptr<shell::BasicPagingList> _options;
    bool _isSynchronizingDropdownValue = false;
};

}  // namespace qzr::attributes
