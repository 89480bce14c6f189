/*
 * Builds the dock in which a drawing or picture is mapped onto the three-dimensional model, and
 * keeps it in step with two controllers. User input goes out from the widgets either straight to
 * the mapping controller or as commands through the command table; the controller answers through
 * the view methods, which fill in the page, focal length, opacity and messages. A small mapper,
 * driven by a timer, shows only the inputs that fit the current mapping type. Both controllers are
 * held without ownership, so later calls check a lifetime token first.
 */
#include "tools/ui/TwoDToThreeDMappingPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "pid/view/PdfDocument.h"
#include "shell/CommandTable.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"
#include "tools/ui/MappingDropdowns.h"
#include "tools/ui/MappingPageCanvas.h"

namespace qzr::tools {

namespace {

// The name is the last part of the text key: "TT_AddPin" is looked up as
// "Resources/Prefabs/UI/TwoDToThreeDMapping/TT_AddPin".
QString Term(const char* name) {
    return QString::fromStdString(
        shell::Localize(std::string("Resources/Prefabs/UI/TwoDToThreeDMapping/") + name));
}

// The page is drawn at most this wide or high on the panel.
constexpr double PageSide = 1200.0;

// How often the view's groups look at the mapping type and the sphere state.
constexpr int FrameMilliseconds = 50;

// A QPointer turns null when its widget is destroyed, so a group may outlive its widgets and the
// dead entries are skipped.
void ShowGroup(const std::vector<QPointer<QWidget>>& group, bool show) {
    for (const QPointer<QWidget>& widget : group) {
        if (widget) {
            widget->setVisible(show);
        }
    }
}

}  // namespace

// Without a measure controller the token is an empty weak_ptr, which counts as expired from the
// start, so Update leaves the groups alone.
TwoDToThreeDUIMapper::TwoDToThreeDUIMapper(TwoDToThreeDController& controller,
                                           TwoDThreeDMappingMeasureController* points)
    : _controller(controller),
      _controllerLifetime(controller.Lifetime()),
      _measureController(points),
      _measureLifetime(points != nullptr ? points->Lifetime() : std::weak_ptr<void>()) {}

// Compares the mapping type and sphere state with those of the last call and touches the widgets
// only on a difference, which keeps frequent polling cheap. On the first call that gets past the
// guard no type is remembered yet, so the groups are always set once.
void TwoDToThreeDUIMapper::Update() {
    if (_controllerLifetime.expired() || _measureController == nullptr || _measureLifetime.expired()) {
        return;
    }
    const MappingType type = _measureController->CurrentMappingType();
    const bool typeChanged = !_lastMappingType || *_lastMappingType != type;
    _lastMappingType = type;
    const bool sphere = _controller.IsCurrentActiveProjectionSphereAndProjectionActive();
    const bool sphereChanged = sphere != _isCurrentActiveProjectionSphereAndProjectionActive;
    _isCurrentActiveProjectionSphereAndProjectionActive = sphere;
    if (!typeChanged && !sphereChanged) {
        return;
    }
    // All three groups are set together, whichever value changed. With the type at Orthogonal, for
    // example, the picture group is hidden and the orthogonal group shown.
    ShowGroup(ShowOnActiveProjectionSphere, sphere);
    ShowGroup(ShowOnPictureMapping, type == MappingType::Picture);
    ShowGroup(ShowOnOrthogonalMapping, type == MappingType::Orthogonal);
}

TwoDToThreeDMappingPanel::TwoDToThreeDMappingPanel(QWidget* parent, TwoDToThreeDController& controller,
                                                   shell::CommandTable& commands,
                                                   TwoDThreeDMappingMeasureController* pins)
    : QDockWidget(QString::fromStdString(shell::Localize("Tree/Labels/TXT_TwoDToThreeD")), parent),
      _controller(controller),
      _lifetime(controller.Lifetime()),
      _pins(pins),
      _pinsLifetime(pins != nullptr ? pins->Lifetime() : std::weak_ptr<void>()) {
    setObjectName("TwoDToThreeDMappingDock");
    // The view's widgets: they follow the program's UI scale as every widget of the window does.
    auto* content = new QWidget(this);
    content->setObjectName("MappingUiWidgets");
    _mappingUiWidgets = content;
    auto* layout = new QVBoxLayout(content);
    _source = new QLabel(content);
    _source->setObjectName("MappingSource");
    _source->setWordWrap(true);
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName("ScrolRect");
    scroll->setAlignment(Qt::AlignCenter);
    _page = new MappingPageCanvas(*scroll, controller, pins);
    scroll->setWidget(_page);
    // The canvas keeps its own size instead of being stretched to the viewport, so a page larger
    // than the dock can be scrolled.
    scroll->setWidgetResizable(false);
    auto* pinRow = new QHBoxLayout();
    // The pin row is filled only when there is a pin controller. Code further down must therefore
    // test these widgets for null before using them.
    if (pins != nullptr) {
        _mappingType = new QComboBox(content);
        _mappingType->setObjectName("MappingTypeDropdown");
        _mappingType->setToolTip(Term("TT_MappingType"));
        _axisPinning = new QComboBox(content);
        _axisPinning->setObjectName("AxisPinningDropdown");
        _axisPinning->setToolTip(Term("TT_AxisPinning"));
        _pinColor = new QComboBox(content);
        _pinColor->setObjectName("PinColorDropdown");
        _pinColor->setToolTip(Term("TT_FocusedNode"));
        _addPin = new QPushButton(Term("TT_AddPin"), content);
        _addPin->setObjectName("AddPin");
        _addPin->setToolTip(Term("TT_AddPin"));
        _removePin = new QPushButton(Term("TT_RemovePin"), content);
        _removePin->setObjectName("RemovePin");
        _removePin->setToolTip(Term("TT_RemovePin"));
        pinRow->addWidget(_mappingType);
        pinRow->addWidget(_axisPinning);
        pinRow->addStretch(1);
        pinRow->addWidget(_pinColor);
        pinRow->addWidget(_addPin);
        pinRow->addWidget(_removePin);
        _mappingTypeMapper = std::make_unique<MappingTypeToDropdownMapper>(
            *_mappingType, *pins, controller, [this](const std::string& text) { ShowMessage(text, true); });
        _axisPinningMapper =
            std::make_unique<OrthogonalMappingAxisPinningToDropdownMapper>(*_axisPinning, *pins, controller);
        _colorMapper = std::make_unique<ColorToDropdownMapper>(*_pinColor, *pins, controller);
        // The subscription captures this panel, so the token is kept for the destructor to
        // unsubscribe with.
        _pinsToken = pins->PairsChanged.Subscribe([this] { _page->update(); });
    }
    auto* settings = new QHBoxLayout();
    _focalLength = new QLineEdit(content);
    _focalLength->setObjectName("FocalLengthInput");
    _focalLength->setToolTip(Term("TT_FocalLength"));
    _opacity = new QSlider(Qt::Horizontal, content);
    _opacity->setObjectName("OrthogonalSphereTransparencySlider");
    _opacity->setRange(0, 100);
    _opacity->setToolTip(Term("TT_OrthogonalAlpha"));
    settings->addWidget(_focalLength);
    settings->addWidget(_opacity, 1);
    auto* buttons = new QHBoxLayout();
    _save = new QPushButton(Term("TT_SaveAndClose"), content);
    _save->setToolTip(Term("TT_SaveAndClose"));
    _refresh = new QPushButton(Term("TT_Refresh"), content);
    _refresh->setToolTip(Term("TT_Refresh"));
    _discard = new QPushButton(Term("TT_DiscardAndClose"), content);
    _discard->setToolTip(Term("TT_DiscardAndClose"));
    buttons->addWidget(_save);
    buttons->addWidget(_refresh);
    buttons->addWidget(_discard);
    _status = new QLabel(content);
    _status->setObjectName("MappingStatus");
    _status->setWordWrap(true);
    layout->addWidget(_source);
    layout->addLayout(pinRow);
    layout->addWidget(scroll, 1);
    layout->addLayout(settings);
    layout->addLayout(buttons);
    layout->addWidget(_status);
    setWidget(content);

    // textEdited fires for typing but not for setText, so a text written by SetFocalLengthText
    // does not come back to the controller.
    QObject::connect(_focalLength, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TwoDToThreeDController* controller = Controller()) {
            controller->OnFocalLengthTextChanged(text.toStdString());
        }
    });
    // valueChanged also fires when code moves the slider, hence the _writing test. The slider's
    // whole percent becomes a fraction: 37 is sent as 0.37.
    QObject::connect(_opacity, &QSlider::valueChanged, this, [this](int value) {
        if (TwoDToThreeDController* controller = Controller(); controller != nullptr && !_writing) {
            controller->OnOpacityChanged(static_cast<float>(value) / 100.0F);
        }
    });
    using interaction::UIID;
    // The button handlers keep a reference to the command table, so the table must outlive the
    // panel.
    QObject::connect(_save, &QPushButton::clicked, this,
                     [&commands] { commands.Execute(UIID::Store2D3DProjectionConfig); });
    QObject::connect(_refresh, &QPushButton::clicked, this,
                     [&commands] { commands.Execute(UIID::Refresh2D3DProjection); });
    QObject::connect(_discard, &QPushButton::clicked, this,
                     [&commands] { commands.Execute(UIID::Close2D3DPMapper); });
    if (_addPin != nullptr) {
        QObject::connect(_addPin, &QPushButton::clicked, this,
                         [&commands] { commands.Execute(UIID::CreateMapping2D3DPointMeasurement); });
        QObject::connect(_removePin, &QPushButton::clicked, this,
                         [&commands] { commands.Execute(UIID::DeleteMapping2D3DPointMeasurement); });
    }
    // Closing the dock closes the view without saving.
    QObject::connect(toggleViewAction(), &QAction::triggered, this, [this](bool checked) {
        TwoDToThreeDController* controller = Controller();
        // The toggle is requested only for a mapper that is still open; checking the action to
        // show the dock does nothing here.
        if (!checked && controller != nullptr && controller->IsMapperOpen()) {
            controller->Toggle2DTo3DMapper(nullptr, true);
        }
    });
    // The focal length belongs to photos, the axis pinning and the opacity to orthogonal projections.
    _uiMapper = std::make_unique<TwoDToThreeDUIMapper>(controller, pins);
    _uiMapper->ShowOnPictureMapping = {_focalLength};
    _uiMapper->ShowOnOrthogonalMapping = {_opacity};
    if (_axisPinning != nullptr) {
        _uiMapper->ShowOnOrthogonalMapping.emplace_back(_axisPinning);
    }
    _frame = new QTimer(this);
    _frame->setInterval(FrameMilliseconds);
    // The timer polls whether or not the dock is visible, so the groups already fit when it is
    // shown again.
    QObject::connect(_frame, &QTimer::timeout, this, [this] { _uiMapper->Update(); });
    _frame->start();
    // Registered last, so that whatever the controller calls on its view finds every widget in
    // place.
    _controller.SetView(this);
}

// Each controller may already be gone, so its token is checked before it is touched; with no pins
// the token is expired and _pins is not dereferenced. The dropdown mappers are members and are
// destroyed after this body but before the base class deletes the child widgets they refer to.
TwoDToThreeDMappingPanel::~TwoDToThreeDMappingPanel() {
    if (!_pinsLifetime.expired()) {
        _pins->PairsChanged.Unsubscribe(_pinsToken);
    }
    if (TwoDToThreeDController* controller = Controller()) {
        controller->SetView(nullptr);
    }
}

void TwoDToThreeDMappingPanel::SetViewVisible(bool visible) {
    setVisible(visible);
    if (visible) {
        raise();
        // A message left from the previous session is dropped when the view opens; hiding keeps
        // the text.
        _status->clear();
    }
}

// Draws the first page of the document and returns its unscaled size, or a default Vector2 when
// there is no document or it cannot be drawn.
math::types::Vector2 TwoDToThreeDMappingPanel::ShowPage(const std::vector<std::uint8_t>* pdf,
                                                        const std::string& displayPath) {
    _source->setText(QString::fromStdString(displayPath));
    if (pdf == nullptr) {
        _page->SetPage(QImage(), {});
        return {};
    }
    try {
        const pid::PdfDocument document(*pdf,
                                        displayPath.empty() ? std::string("mapping page") : displayPath);
        const math::types::Vector2 size = document.PageSize(0);
        // Shrinks the page so its longer side fits PageSide, and never enlarges it: 2400 by 1600
        // gives 0.5 and a picture of about 1200 by 800, while 600 by 400 stays at 1.0. The 1.0
        // inside max keeps an empty page size from dividing by zero.
        const double scale = std::min(
            1.0, PageSide / std::max({1.0, static_cast<double>(size.x), static_cast<double>(size.y)}));
        const pid::PdfDocument::Picture picture = document.RenderPage(0, static_cast<float>(scale));
        // This QImage only wraps the picture's buffer, at four bytes per pixel, so a width of 800
        // means rows of 3200 bytes.
        const QImage image(picture.Rgba.data(), picture.Width, picture.Height, picture.Width * 4,
                           QImage::Format_RGBA8888);
        // The deep copy is needed because the buffer dies with the picture at the end of this
        // block. The canvas also gets the unscaled size, since the image may be smaller than the
        // page.
        _page->SetPage(image.copy(), size);
        if (TwoDToThreeDController* controller = Controller()) {
            controller->PageRendered();
        }
        return size;
    } catch (const base::Error& error) {
        // The page cannot be drawn: the view says why, names the file, and stays open without a page.
        _page->SetPage(QImage(), {});
        ShowMessage(error.what(), true);
        // A failed page is reported as rendered too, so the controller hears the end of the
        // attempt either way.
        if (TwoDToThreeDController* controller = Controller()) {
            controller->PageRendered();
        }
        return {};
    }
}

void TwoDToThreeDMappingPanel::SetFocalLengthText(const std::string& text) {
    _focalLength->setText(QString::fromStdString(text));
}

// setValue emits valueChanged before it returns, so the flag covers the whole write and the value
// is not echoed to the controller. Rounding picks the nearest percent, 0.456 becoming 46, and the
// slider clamps to its range, so 1.2 ends at 100.
void TwoDToThreeDMappingPanel::SetOpacity(float value) {
    _writing = true;
    _opacity->setValue(static_cast<int>(std::lround(value * 100.0F)));
    _writing = false;
}

void TwoDToThreeDMappingPanel::SetLoading(bool loading) {
    // Only the page canvas is disabled while loading; the inputs and buttons around it stay
    // usable.
    _page->setEnabled(!loading);
}

// The text goes both to the panel's own label, where it stays until the next message or the next
// opening, and to the window's status bar. The mapping type dropdown reports its errors through
// here as well.
void TwoDToThreeDMappingPanel::ShowMessage(const std::string& message, bool isError) {
    _status->setText(QString::fromStdString(message));
    shell::Statusbar::Register(message, std::nullopt, 5.0, isError);
}

}  // namespace qzr::tools
