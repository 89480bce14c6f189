#pragma once

// The mapping view of the 2D-to-3D mapping as a dock beside the 3D view: the page or picture being mapped
// (drawn by the PDF drawing program), its source, the focal length (in thousandths of a millimetre, as
// the field has always held it) and the opacity of orthogonal projections, and the buttons that save and
// close, refresh the preview, or close without saving. The dock is shown while the mapping controller has
// the view open. Installing it also lets new picture mappings ask which picture to map.

#include <QDockWidget>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

#include "tools/mapping/TwoDToThreeDController.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QSlider;
class QTimer;

namespace qzr::engine {
class EngineView;
}

namespace qzr::shell {
class CommandTable;
}

namespace qzr::tools {

class ColorToDropdownMapper;
class MappingPageCanvas;
class MappingTypeToDropdownMapper;
class OrthogonalMappingAxisPinningToDropdownMapper;
class TwoDThreeDMappingMeasureController;

// Shows and hides three groups of the view's widgets: those that belong to the edited entry's sphere
// projection while it is shown, and those of the picture or the orthogonal mapping type while that type is
// chosen (a 360-degree mapping shows neither group). The groups are touched only when the state or the
// type changes, so they keep what other code gives them in between.
class TwoDToThreeDUIMapper {
public:
    TwoDToThreeDUIMapper(TwoDToThreeDController& controller, TwoDThreeDMappingMeasureController* points);

    std::vector<QPointer<QWidget>> ShowOnActiveProjectionSphere;
    std::vector<QPointer<QWidget>> ShowOnPictureMapping;
    std::vector<QPointer<QWidget>> ShowOnOrthogonalMapping;

    // Looks at the chosen type and the sphere state and refreshes the groups when either changed.
    void Update();

private:
    TwoDToThreeDController& _controller;
    std::weak_ptr<void> _controllerLifetime;
    TwoDThreeDMappingMeasureController* _measureController = nullptr;
    std::weak_ptr<void> _measureLifetime;
    std::optional<MappingType> _lastMappingType;
    bool _isCurrentActiveProjectionSphereAndProjectionActive = false;
};

class TwoDToThreeDMappingPanel final : public QDockWidget, public ITwoDToThreeDMappingView {
public:
    // `pins` (none: the view places no pins) holds the pin pairs of the page; the buttons run their rows of
    // `commands`, which outlives the panel.
    TwoDToThreeDMappingPanel(QWidget* parent, TwoDToThreeDController& controller,
                             shell::CommandTable& commands,
                             TwoDThreeDMappingMeasureController* pins = nullptr);
    ~TwoDToThreeDMappingPanel() override;

    void SetViewVisible(bool visible) override;
    math::types::Vector2 ShowPage(const std::vector<std::uint8_t>* pdf,
                                  const std::string& displayPath) override;
    void SetFocalLengthText(const std::string& text) override;
    void SetOpacity(float value) override;
    void SetLoading(bool loading) override;
    void ShowMessage(const std::string& message, bool isError) override;

    MappingPageCanvas* Page() const { return _page; }
    QComboBox* MappingTypeDropdown() const { return _mappingType; }
    QComboBox* AxisPinningDropdown() const { return _axisPinning; }
    QComboBox* PinColorDropdown() const { return _pinColor; }
    QPushButton* AddPinButton() const { return _addPin; }
    QPushButton* RemovePinButton() const { return _removePin; }
    QLabel* Source() const { return _source; }
    QLabel* Status() const { return _status; }
    QLineEdit* FocalLengthInput() const { return _focalLength; }
    QSlider* OrthogonalSphereTransparencySlider() const { return _opacity; }
    QPushButton* SaveAndCloseButton() const { return _save; }
    QPushButton* RefreshButton() const { return _refresh; }
    QPushButton* DiscardAndCloseButton() const { return _discard; }
    TwoDToThreeDUIMapper& UIMapper() { return *_uiMapper; }
    // The group of the view's widgets under the dock's title: source, page, pins, settings and buttons.
    QWidget* MappingUiWidgets() const { return _mappingUiWidgets; }

private:
    // The controller while it lives; none once the program's services have gone.
    TwoDToThreeDController* Controller() const { return _lifetime.expired() ? nullptr : &_controller; }

    TwoDToThreeDController& _controller;
    std::weak_ptr<void> _lifetime;
    QWidget* _mappingUiWidgets = nullptr;
    QLabel* _source = nullptr;
    MappingPageCanvas* _page = nullptr;
    QComboBox* _mappingType = nullptr;
    QComboBox* _axisPinning = nullptr;
    QComboBox* _pinColor = nullptr;
    QPushButton* _addPin = nullptr;
    QPushButton* _removePin = nullptr;
    std::unique_ptr<MappingTypeToDropdownMapper> _mappingTypeMapper;
    std::unique_ptr<OrthogonalMappingAxisPinningToDropdownMapper> _axisPinningMapper;
    std::unique_ptr<ColorToDropdownMapper> _colorMapper;
    TwoDThreeDMappingMeasureController* _pins = nullptr;
    std::weak_ptr<void> _pinsLifetime;
    std::uint64_t _pinsToken = 0;
    QLabel* _status = nullptr;
    QLineEdit* _focalLength = nullptr;
    QSlider* _opacity = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _discard = nullptr;
    std::unique_ptr<TwoDToThreeDUIMapper> _uiMapper;
    QTimer* _frame = nullptr;
    bool _writing = false;
};

// Adds the dock to the window (hidden until a mapping is opened) for the registered mapping controller,
// with the registered pins (their model points drawn and dragged over `view`, when given) and the pin
// commands, rows of `commands` (which outlives the window); none without a mapping controller.
TwoDToThreeDMappingPanel* InstallTwoDToThreeDMapping(QMainWindow& window, shell::CommandTable& commands,
                                                     engine::EngineView* view = nullptr);

}  // namespace qzr::tools
