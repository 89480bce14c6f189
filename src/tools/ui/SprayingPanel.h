#pragma once

// The spray panel: a dock shown while the spray mode is on. Its title names the open spraying; it offers
// the spray colour, the brush radius and the distance between dabs (logarithmic sliders with a text field
// each, in metres), "show only the spraying", clipping of the view to the spraying, and the close button.

#include <cstdint>
#include <functional>
#include <optional>

#include <QDockWidget>
#include <QPointer>

#include "core/messages/Lifetime.h"
#include "tools/spraying/SprayingController.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QSlider;

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::model::render {
class BackgroundColorController;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class FileChooserManager;
class TabButtonController;
}  // namespace qzr::shell
namespace qzr::tools::spraying {
class SprayingController;
class SprayedElement;
}  // namespace qzr::tools::spraying

namespace qzr::tools {

// A length between `min` and `max` (metres, min > 0) on a logarithmic slider, with the length as text.
class SprayingSlider : public QWidget {
public:
    static constexpr int Steps = 1000;

    // `min` and `max` in metres; the field shows and takes lengths in the user's unit of length, named in
    // the title, which follows a change of the unit.
    SprayingSlider(const QString& name, const QString& label, double min, double max, QWidget* parent);
    ~SprayingSlider() override;

    // Position and length share the numeric range [min, max]; both ends map to themselves.
    static double PositionToLength(double min, double max, double position);
    static double LengthToPosition(double min, double max, double length);

    std::function<void(float)> OnValueChanged;
    double Length() const { return _length; }
    // Moves the slider to the position as the user would (the length is reported).
    void SetPosition(double position);
    // A new label for the title (the language changed).
    void SetLabel(const QString& label);
    QSlider* Slider() const { return _slider; }
    QLineEdit* Input() const { return _input; }

private:
    void OnSliderValueChanged(int step);
    void OnInputChanged();
    // The title: the label and the user's unit of length in brackets.
    void UpdateUnit();
    void ShowLength();

    double _min;
    double _max;
    double _length = 0.0;
    QSlider* _slider;
    QLineEdit* _input;
    QLabel* _title;
    QString _label;
    std::optional<std::uint64_t> _unitToken;
    bool _quiet = false;
};

// What the panel works with: the spray mode's controller of the loaded model, the tab bar (a change of tab
// finishes the open spraying), the background colours (show only the spraying), the file chooser and the
// message boxes of the export, and the GUI state of the spray mode. A getter gives none while its service
// is not there.
struct SprayingPanelServices {
    std::function<spraying::SprayingController*()> Controller;
    std::function<shell::TabButtonController*()> Tabs;
    std::function<model::render::BackgroundColorController*()> Background;
    std::function<shell::FileChooserManager*()> FileChooser;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    std::function<core::GuiStateHandler*()> GuiState;
};

class SprayingPanel : public QDockWidget {
public:
    SprayingPanel(QWidget* parent, SprayingPanelServices services);
    ~SprayingPanel() override;

    // Follows the spray mode: shown while it is on, bound to the spray mode's controller once there is one.
    void FollowSprayMode(bool on);
    void UpdateTitle(spraying::SprayedElement* element);
    void SetBackgroundHighlighting(bool value);

    SprayingSlider* Radius() const { return _radius; }
    SprayingSlider* Distance() const { return _distance; }
    // Exports the open spraying alone ("ExportButton").
    QPushButton* ExportButton() const { return _export; }

private:
    void Bind();
    spraying::SprayingController* Controller() const;
    // "Spraying", with the name of the open spraying in brackets when there is one.
    static QString TitleOf(spraying::SprayedElement* element);

    QLabel* _title;
    QPushButton* _close;
    QPushButton* _export;
    std::optional<std::uint64_t> _localizeToken;
    QPushButton* _color;
    QCheckBox* _showOnly;
    QCheckBox* _clipping;
    SprayingSlider* _radius;
    SprayingSlider* _distance;
    SprayingPanelServices _services;
    spraying::SprayingController* _bound = nullptr;
    std::optional<std::uint64_t> _guiToken;
    spraying::SprayingUserInterface _ui;
    std::optional<std::uint64_t> _elementToken;
    std::optional<std::uint64_t> _colorToken;
    // The element whose name the title shows, and its rename subscription.
    spraying::SprayedElement* _titled = nullptr;
    core::OwnerToken _titledAlive;
    std::optional<std::uint64_t> _nameToken;
    shell::TabButtonController* _tabs = nullptr;
    std::optional<std::uint64_t> _tabToken;
};

// The spray panel in `window`, following the GUI state's spray mode (defined with the other window parts'
// installers in ToolsUiInstaller.cpp).
SprayingPanel* InstallSprayingPanel(QMainWindow& window);

}  // namespace qzr::tools
