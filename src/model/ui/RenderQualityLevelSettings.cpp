/*
 * Ties a dropdown to the render quality level in both directions. A pick travels through the combo
 * box's index signal to the quality controller, while a value from the GUI state is shown with
 * that signal disconnected, so that it does not return as a pick. An option's index in the
 * dropdown is also its index in _qualityLevels, and both directions rely on that.
 */
#include "model/ui/RenderQualityLevelSettings.h"

#include <QComboBox>
#include <algorithm>
#include <utility>

#include "core/services/InitializationObserver.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::model::ui {

using Level = render::QualityController::QualityLevel;

RenderQualityLevelSettings::RenderQualityLevelSettings(QComboBox* dropdown, QualitySource quality,
                                                       QObject* parent)
    : QObject(parent),
      _dropdown(dropdown),
      _quality(std::move(quality)),
      _qualityLevels{Level::Low, Level::Medium, Level::High} {
    for (const Level level : _qualityLevels) {
        // The plain level names, as the configuration writes them.
        const auto names = render::EnumNames(level);
        const auto name = std::find_if(names.begin(), names.end(), [&](const core::EnumName& entry) {
            return entry.value == static_cast<std::int64_t>(level);
        });
        _dropdown->addItem(QString::fromUtf8(name->name.data(), static_cast<int>(name->name.size())));
    }
    // Connected only after the options are in: the first item added to an empty combo box moves
    // its index from -1 to 0, which would count as a pick of the first level.
    Listen();
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::RenderQualityLevel) {
                SetValueSilently(args.GetNewValue<Level>());
            }
        },
        _lifetime.Token());
    // The subscription reports later changes only, so the value already in the store is fetched
    // here.
    core::InitializationObserver::Observe<core::GuiStateHandler>(
        [this](core::GuiStateHandler* store) {
            SetValueSilently(store->GetValue<Level>(core::ConfigKey::RenderQualityLevel));
        },
        _lifetime.Token());
}

RenderQualityLevelSettings::~RenderQualityLevelSettings() = default;

void RenderQualityLevelSettings::Listen() {
    _connection = connect(_dropdown, qOverload<int>(&QComboBox::currentIndexChanged), this,
                          &RenderQualityLevelSettings::OnValueChanged);
}

void RenderQualityLevelSettings::SetValueSilently(Level level) {
    disconnect(_connection);
    // Reconnects on leaving the function by whatever path, after the index has been set.
    struct ListenAgain {
        RenderQualityLevelSettings* self;
        ~ListenAgain() { self->Listen(); }
    } again{this};
    const auto position = std::find(_qualityLevels.begin(), _qualityLevels.end(), level);
    // A level that is not in the list leaves the selection as it was.
    if (position != _qualityLevels.end()) {
        _dropdown->setCurrentIndex(static_cast<int>(position - _qualityLevels.begin()));
    }
}

void RenderQualityLevelSettings::OnValueChanged(int index) {
    // Qt reports -1 when nothing is selected, for instance after the box is cleared.
    if (index < 0 || index >= static_cast<int>(_qualityLevels.size())) {
        return;
    }
    if (render::QualityController* quality = _quality ? _quality() : nullptr) {
        quality->SetQualityMode(_qualityLevels[static_cast<std::size_t>(index)]);
    }
}

}  // namespace qzr::model::ui
