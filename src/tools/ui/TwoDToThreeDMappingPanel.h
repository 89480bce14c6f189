#pragma once

// The mapping view of the 2D-to-3D mapping as a dock beside the 3D view: the page or picture being mapped
// (drawn by the PDF drawing program), its source, the focal length (in thousandths of a millimetre, as
// the field has always held it) and the opacity of orthogonal projections, and the buttons that save and
// close, refresh the preview, or close without saving. The dock is shown while the mapping controller has
// the view open. Installing it also lets new picture mappings ask which picture to map.

#include <QDockWidget>
#include <QPointer>

#include <memory>

#include "tools/mapping/TwoDToThreeDController.h"

class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QSlider;

namespace qzr::tools {

class TwoDToThreeDMappingPanel final : public QDockWidget, public ITwoDToThreeDMappingView {
public:
    TwoDToThreeDMappingPanel(QWidget* parent, TwoDToThreeDController& controller);
    ~TwoDToThreeDMappingPanel() override;

    void SetViewVisible(bool visible) override;
    math::types::Vector2 ShowPage(const std::vector<std::uint8_t>* pdf,
                                  const std::string& displayPath) override;
    void SetFocalLengthText(const std::string& text) override;
    void SetOpacity(float value) override;
    void SetLoading(bool loading) override;
    void ShowMessage(const std::string& message, bool isError) override;

    QLabel* Page() const { return _page; }
    QLabel* Source() const { return _source; }
    QLabel* Status() const { return _status; }
    QLineEdit* FocalLengthInput() const { return _focalLength; }
    QSlider* OrthogonalSphereTransparencySlider() const { return _opacity; }
    QPushButton* SaveAndCloseButton() const { return _save; }
    QPushButton* RefreshButton() const { return _refresh; }
    QPushButton* DiscardAndCloseButton() const { return _discard; }

private:
    // The controller while it lives; none once the program's services have gone.
    TwoDToThreeDController* Controller() const { return _lifetime.expired() ? nullptr : &_controller; }

    TwoDToThreeDController& _controller;
    std::weak_ptr<void> _lifetime;
    QLabel* _source = nullptr;
    QLabel* _page = nullptr;
    QLabel* _status = nullptr;
    QLineEdit* _focalLength = nullptr;
    QSlider* _opacity = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _refresh = nullptr;
    QPushButton* _discard = nullptr;
    bool _writing = false;
};

// Adds the dock to the window (hidden until a mapping is opened) for the registered mapping controller;
// none without one.
TwoDToThreeDMappingPanel* InstallTwoDToThreeDMapping(QMainWindow& window);

}  // namespace qzr::tools
