/*
 * Builds the markup panel and connects it, the view's mouse input and the text tool's field to the
 * active markup controller. Panel widgets change the controller's mode or style, and the
 * controller's events bring the result back to the widgets; guards on both paths keep a displayed
 * value from being set again. AddMarkupPanel creates the dock, the pointer filter, the text field
 * opener and the screenshot provider. Ending an edit, by button, dock or command, goes through one
 * function that may leave the drawing shown.
 */
#include "annotations/ui/MarkupPanel.h"

#include <QBuffer>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "annotations/markup/MarkupObject.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/ui/EngineView.h"
#include "interaction/input/UiIds.h"
#include "pid/controller/SorviPidSeams.h"
#include "shared/colors/ColorHelper.h"
#include "shell/CommandTable.h"
#include "shell/Texts.h"
#include "shell/ui/BoundedPicture.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/ScrollViews.h"
#include "shell/ui/TermBinding.h"
#include "trees/DrawingObject.h"
#include "trees/PictureObject.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using math::types::Color32;
using math::types::Vector2;

namespace {

QString Term(const char* key) {
    return QString::fromStdString(shell::Localize(key));
}

// The user closes the panel: the edit is applied and ends, and the drawing stays on its view, shown as
// the tree's show toggle shows it (no tools, no panel) until the user hides it there. A markup on a PDF
// page holds the page at its own view while it is open, so there closing ends the showing too.
void CloseEditKeepingTheDrawingShown(const MarkupPanelServices& services) {
    MarkupTargetHandler* handler = services.Handler();
    if (handler == nullptr || handler->ActiveMarkupController() == nullptr) {
        return;
    }
    // Both answers are taken before the controller is released, because afterwards there is no
    // active controller to ask for its markup.
    const bool edited = handler->AllowMarkupPanel();
    const MarkupPtr markup = handler->ActiveMarkupController()->ActiveMarkup();
    handler->SetActiveMarkupController(nullptr);
    trees::TreeManager* tree = services.ObjectTree();
    // A markup that was only shown, not edited, is not shown again, so closing it ends its
    // showing.
    if (!edited || !markup || tree == nullptr || !markup->Target() ||
        markup->Target()->Type() == TargetType::DocumentPdf ||
        markup->Target()->Type() == TargetType::DrawingPdf) {
        return;
    }
    if (const auto object = tree->FindObject<MarkupObject>(
            [&](const MarkupObject& candidate) { return candidate.GetMarkup() == markup; })) {
        object->Show(true, false);
    }
}

// Alpha is dropped, so a swatch or a typed text stays visible even when the line colour is
// transparent.
QColor Opaque(Color32 c) {
    return QColor(c.r, c.g, c.b);
}

// A square swatch of the colour, drawn at `scale` of the icon.
QIcon Swatch(Color32 colour, float scale) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Scale 1 gives a side of 22, from 1 to 23 in the 24 pixel icon; scale 0.5 gives 11, from 6.5
    // to 17.5.
    const double side = 22.0 * scale;
    painter.fillRect(QRectF(12.0 - side / 2.0, 12.0 - side / 2.0, side, side), Opaque(colour));
    painter.setPen(Qt::gray);
    painter.drawRect(QRectF(12.0 - side / 2.0, 12.0 - side / 2.0, side, side));
    return QIcon(pixmap);
}

// The strings are plain pointers that the tooltip bindings keep, so they have to be literals.
struct ToolDescription {
    MarkupMode Mode;
    const char* Name;
    const char* Tooltip;
    const char* Label;
};

constexpr ToolDescription kTools[] = {
    {MarkupMode::FreeHand, "ToolFreeHand", "Markup/TT_ToolFreeLine", "~"},
    {MarkupMode::Line, "ToolLine", "Markup/TT_ToolStraightLine", "/"},
    {MarkupMode::OrthogonalLine, "ToolOrthogonalLine", "Markup/TT_ToolOrthogonalLine", "L"},
    {MarkupMode::Rectangle, "ToolRectangle", "Markup/TT_ToolRectangle", "[]"},
    {MarkupMode::Oval, "ToolOval", "Markup/TT_ToolOval", "O"},
    {MarkupMode::Text, "ToolText", "Markup/TT_ToolText", "T"},
    {MarkupMode::Erase, "ToolEraser", "Markup/TT_ToolEraser", "E"},
    {MarkupMode::Move, "ToolMove", "Markup/TT_ToolMove", "M"},
};

// A button whose tooltip, and caption when it has one, follow a change of language.
QPushButton* Button(const char* name, const char* term, bool captioned, QWidget* parent) {
    // `term` is kept as a pointer and read again at a change of language, so it must live as long
    // as the button.
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    shell::BindTerms(button, [button, term, captioned] {
        button->setToolTip(Term(term));
        if (captioned) {
            button->setText(Term(term));
        }
    });
    return button;
}

}  // namespace

// Widgets come first and subscriptions last, because the handlers reached by SetActiveController
// and Refresh use the title, buttons and groups without testing them.
UiController::UiController(MarkupPanelServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName("MarkupPanel");
    auto* layout = new QVBoxLayout(this);
    PanelTitle = new QLabel(this);
    PanelTitle->setObjectName("PanelTitle");
    shell::BindTerms(PanelTitle, [this] {
        _templateTitle = Term("Markup/TXT_Header");
        ShowTitle();
    });
    layout->addWidget(PanelTitle);

    ToolsGroup = new QWidget(this);
    ToolsGroup->setObjectName("ToolsGroup");
    auto* tools = new QGridLayout(ToolsGroup);
    tools->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    for (const ToolDescription& tool : kTools) {
        auto* toggle = new ToolToggle(tool.Mode, ToolsGroup);
        toggle->setObjectName(tool.Name);
        shell::BindTerms(toggle, [toggle, term = tool.Tooltip] { toggle->setToolTip(Term(term)); });
        toggle->setText(tool.Label);
        toggle->setCheckable(true);
        // Four tools to a row: the eraser, with column 6, lands in row 6 / 4 = 1 and column 6 % 4
        // = 2.
        tools->addWidget(toggle, column / 4, column % 4);
        ++column;
        ToolToggles.push_back(toggle);
    }
    layout->addWidget(ToolsGroup);

    ParametersGroup = new QWidget(this);
    ParametersGroup->setObjectName("ParametersGroup");
    auto* parameters = new QHBoxLayout(ParametersGroup);
    parameters->setContentsMargins(0, 0, 0, 0);
    ColorParameter = Button("ColorParameter", "Markup/TT_ParameterColor", false, ParametersGroup);
    connect(ColorParameter, &QPushButton::clicked, this, [this] { OnColorClicked(); });
    SizeParameter = new QComboBox(ParametersGroup);
    SizeParameter->setObjectName("SizeParameter");
    shell::BindTerms(SizeParameter, [this] { SizeParameter->setToolTip(Term("Markup/TT_ParameterSize")); });
    // Item 0 is size 1, so an index is the size less one; ShowStyle relies on this.
    for (int size = 1; size <= 9; ++size) {
        SizeParameter->addItem(QString::number(size));
    }
    connect(SizeParameter, &QComboBox::currentIndexChanged, this, [this](int index) {
        MarkupController* controller = _controller.Get();
        // An index change that ShowStyle makes is not the user's choice and must not set the style
        // again; a combo box without a selection reports -1.
        if (_showing || index < 0 || controller == nullptr) {
            return;
        }
        _showing = true;
        // Only the size changes: index 2 gives size 3 with the controller's present colour.
        controller->SetActiveStyle(Style(controller->ActiveStyle().LineColor, index + 1));
        _showing = false;
    });
    parameters->addWidget(ColorParameter);
    parameters->addWidget(SizeParameter);
    layout->addWidget(ParametersGroup);

    PresetsGroup = new QWidget(this);
    PresetsGroup->setObjectName("PresetsGroup");
    auto* presets = new QGridLayout(PresetsGroup);
    presets->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (const Style& style : PresetHandler::Presets()) {
        auto* preset = new QPushButton(PresetsGroup);
        preset->setObjectName(QString("Preset%1").arg(index));
        preset->setIcon(Swatch(style.LineColor, PresetHandler::SwatchScale(style.Size())));
        preset->setIconSize(QSize(24, 24));
        // Each button holds its own copy of its style. The panel's swatch and size are not touched
        // here; they follow the controller's style event.
        connect(preset, &QPushButton::clicked, this, [this, style] {
            if (MarkupController* controller = _controller.Get()) {
                controller->SetActiveStyle(style);
            }
        });
        presets->addWidget(preset, index / 4, index % 4);
        PresetButtons.push_back(preset);
        ++index;
    }
    layout->addWidget(PresetsGroup);

    auto* actions = new QHBoxLayout();
    UndoButton = Button("UndoButton", "Markup/TT_Undo", true, this);
    RedoButton = Button("RedoButton", "Markup/TT_Redo", true, this);
    actions->addWidget(UndoButton);
    actions->addWidget(RedoButton);
    layout->addLayout(actions);
    ShowScreenshot = Button("ShowScreenshot", "Markup/TT_ShowLastScreenshot", true, this);
    ShowInitialScreenshot = Button("ShowInitialScreenshot", "Markup/TT_ShowInitialScreenshot", true, this);
    CloseMarkup = Button("CloseMarkup", "Markup/TT_Close", true, this);
    layout->addWidget(ShowScreenshot);
    layout->addWidget(ShowInitialScreenshot);
    layout->addWidget(CloseMarkup);
    layout->addStretch(1);

    connect(UndoButton, &QPushButton::clicked, this, [this] {
        if (MarkupController* controller = _controller.Get()) {
            controller->Undo();
        }
    });
    connect(RedoButton, &QPushButton::clicked, this, [this] {
        if (MarkupController* controller = _controller.Get()) {
            controller->Redo();
        }
    });
    connect(CloseMarkup, &QPushButton::clicked, this, [this] { CloseEditKeepingTheDrawingShown(_services); });
    connect(ShowScreenshot, &QPushButton::clicked, this, [this] {
        if (_markup) {
            // The picture is asked for at the click, so it is the one the markup holds then.
            ShowPicture(_markup->Screenshot());
        }
    });
    connect(ShowInitialScreenshot, &QPushButton::clicked, this, [this] {
        if (_markup) {
            ShowPicture(_markup->InitialScreenshot());
        }
    });

    // The event belongs to the class, not to one handler, so the panel can subscribe before a
    // handler exists.
    _handlerToken = MarkupTargetHandler::AnyActiveMarkupControllerChanged().Subscribe(
        [this](MarkupController* controller) { SetActiveController(controller); });
    // The event tells only of later changes, so a controller that is already active is taken over
    // here.
    if (MarkupTargetHandler* handler = _services.Handler()) {
        SetActiveController(handler->ActiveMarkupController());
    }
    // Without a handler SetActiveController has not run, and this call is what hides the editing
    // widgets.
    Refresh();
}

UiController::~UiController() {
    // Ends the subscriptions on the controller and the markup, whose callbacks capture this panel.
    // It has to happen here, while the child widgets it updates still exist.
    SetActiveController(nullptr);
    if (_handlerToken) {
        MarkupTargetHandler::AnyActiveMarkupControllerChanged().Unsubscribe(*_handlerToken);
    }
}

ToolToggle::ToolToggle(MarkupMode markupMode, QWidget* parent)
    : QToolButton(parent), _markupMode(markupMode) {
    setCheckable(true);
    setChecked(false);
    // toggled fires for changes made in code as well as for clicks, which is why ShowMode blocks
    // signals.
    connect(this, &QToolButton::toggled, this, &ToolToggle::OnToggle);
}

void ToolToggle::SetActiveController(MarkupController* controller) {
    _controller = engine::Ref<MarkupController>(controller);
    // Without a controller the mode is None, which matches no tool, so the toggle goes off.
    ShowMode(controller != nullptr ? controller->ActiveMode() : MarkupMode::None);
}

void ToolToggle::ShowMode(MarkupMode mode) {
    // Without the block, showing a mode would run OnToggle and send the mode back to the
    // controller.
    const QSignalBlocker block(this);
    setChecked(mode == _markupMode);
}

void ToolToggle::OnToggle(bool state) {
    MarkupController* controller = _controller.Get();
    // With nothing to draw on, the toggle the user just pressed springs back.
    if (controller == nullptr || !controller->ActiveMarkup()) {
        ShowMode(MarkupMode::None);
        return;
    }
    // Switching off the tool in use means no tool. When another tool is switched on, the previous
    // toggle is cleared once the controller reports the new mode to the panel.
    controller->SetMarkupDrawMode(state ? _markupMode : MarkupMode::None);
}

// Returns null for a mode without a button, such as None.
ToolToggle* UiController::Toggle(MarkupMode mode) const {
    for (ToolToggle* toggle : ToolToggles) {
        if (toggle->Mode() == mode) {
            return toggle;
        }
    }
    return nullptr;
}

// Moves the panel from one controller to the next; null ends the editing state. The old
// subscriptions must go before `_controller` and `_markup` are replaced, since the tokens are
// valid only for the events they came from.
void UiController::SetActiveController(MarkupController* controller) {
    if (MarkupController* previous = _controller.Get()) {
        if (_modeToken) {
            previous->OnActiveModeChanged.Unsubscribe(*_modeToken);
        }
        if (_styleToken) {
            previous->OnActiveStyleChanged.Unsubscribe(*_styleToken);
        }
    }
    // The name subscription hangs on the markup, which the panel keeps itself, so it can be
    // released even when the previous controller no longer exists.
    if (_markup && _nameToken) {
        _markup->OnNameChanged.Unsubscribe(*_nameToken);
    }
    _modeToken.reset();
    _styleToken.reset();
    _nameToken.reset();
    _controller = engine::Ref<MarkupController>(controller);
    _markup = controller != nullptr ? controller->ActiveMarkup() : nullptr;
    for (ToolToggle* toggle : ToolToggles) {
        toggle->SetActiveController(controller);
    }
    if (controller != nullptr) {
        // A mode change also refreshes the panel, which asks anew whether the markup has
        // screenshots.
        _modeToken = controller->OnActiveModeChanged.Subscribe([this](MarkupMode mode) {
            ShowMode(mode);
            Refresh();
        });
        _styleToken =
            controller->OnActiveStyleChanged.Subscribe([this](const Style& style) { ShowStyle(style); });
        // Subscriptions report later changes only, so the present style and mode are shown once by
        // hand.
        ShowStyle(controller->ActiveStyle());
        ShowMode(controller->ActiveMode());
    } else {
        ShowMode(MarkupMode::None);
    }
    if (_markup) {
        _nameToken = _markup->OnNameChanged.Subscribe([this](const std::string&) { Refresh(); });
    }
    Refresh();
}

void UiController::Refresh() {
    // Editing needs both a controller and its markup; otherwise only the title remains visible.
    const bool editing = _controller.Get() != nullptr && _markup != nullptr;
    for (QWidget* widget : {static_cast<QWidget*>(CloseMarkup), static_cast<QWidget*>(UndoButton),
                            static_cast<QWidget*>(RedoButton), ToolsGroup, ParametersGroup, PresetsGroup}) {
        widget->setVisible(editing);
    }
    // `editing` stands first because it guards the use of `_markup`.
    ShowScreenshot->setVisible(editing && _markup->Screenshot().has_value());
    ShowInitialScreenshot->setVisible(editing && _markup->InitialScreenshot().has_value());
    ShowTitle();
}

// With a header term "Markup" and a markup named "Pump 1" the title reads "Markup (Pump 1)";
// without a markup it is the term alone.
void UiController::ShowTitle() {
    QString title = _templateTitle;
    if (_markup) {
        title += " (" + QString::fromStdString(_markup->Name()) + ")";
    }
    PanelTitle->setText(title);
}

void UiController::ShowStyle(const Style& style) {
    ColorParameter->setIcon(Swatch(style.LineColor, 1.0F));
    // The old value is restored, not cleared: the size handler sets `_showing` itself before it
    // changes the style, and this method can run inside that change.
    const bool was = _showing;
    _showing = true;
    SizeParameter->setCurrentIndex(style.Size() - 1);
    _showing = was;
}

// Each toggle compares the mode with its own, so one call switches the right tool on and the
// others off; None clears them all.
void UiController::ShowMode(MarkupMode mode) {
    for (ToolToggle* toggle : ToolToggles) {
        toggle->ShowMode(mode);
    }
}

void UiController::OnColorClicked() {
    shell::ColorPickerManager* pickers = _services.Pickers();
    if (pickers == nullptr || _controller.Get() == nullptr) {
        return;
    }
    // The callbacks are tied to the controller that was active when the popup opened, so a colour
    // picked after a switch does not reach the next markup. Each tests the reference, as the
    // controller may be gone by then.
    const engine::Ref<MarkupController> bound = _controller;
    pickers->ShowColorPopup(
        [bound] {
            const MarkupController* controller = bound.Get();
            const Color32 c =
                controller != nullptr ? controller->ActiveStyle().LineColor : Color32(0, 0, 0, 255);
            return math::types::Color(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
        },
        [bound](const std::optional<std::string>& text, float opacity) {
            MarkupController* controller = bound.Get();
            if (controller == nullptr) {
                return;
            }
            math::types::Color colour(0, 0, 0, 1);
            // No text, or text that is not a hex colour, gives black. The assignment also undoes
            // whatever a failed parse left in `colour`.
            if (text && !shared::ColorHelper::TryGetColorFromHex(*text, colour)) {
                colour = math::types::Color(0, 0, 0, 1);
            }
            // Clamped before the cast, as a byte cannot hold more than 255: 1.2 becomes 255, and
            // 0.5 becomes 127.5, rounded to 128.
            const auto channel = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
            };
            // Opacity comes from the picker's own argument, not from the hex text, and the size is
            // kept.
            controller->SetActiveStyle(
                Style(Color32(channel(colour.r), channel(colour.g), channel(colour.b), channel(opacity)),
                      controller->ActiveStyle().Size()));
        },
        [bound] {
            if (MarkupController* controller = bound.Get()) {
                // The popup's third callback puts the line colour to opaque white and keeps the
                // size.
                controller->SetActiveStyle(
                    Style(Color32(255, 255, 255, 255), controller->ActiveStyle().Size()));
            }
        },
        true);
}

void UiController::ShowPicture(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) {
        return;
    }
    // The picture comes from the project file: it is read no larger than the box shows it.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                              static_cast<qsizetype>(bytes->size()));
    // `data` refers to the caller's bytes without copying them, so they must stay alive until the
    // picture is read, which happens within this call.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPG");
    const QImage picture = shell::ReadBoundedPicture(reader, QSize(960, 720), 64);
    // This comes before the open box is closed, so an unreadable picture leaves an earlier one on
    // screen.
    if (picture.isNull()) {
        core::Logger().LogError("Couldn't load screenshot texture");
        return;
    }
    if (_screenshotDialog != nullptr) {
        _screenshotDialog->close();
    }
    auto* dialog = new QDialog(window());
    dialog->setObjectName("MarkupScreenshot");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(PanelTitle->text());
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(dialog);
    // The proportions are kept: a 16:9 picture becomes 960 by 540. Smaller pictures are enlarged
    // as well, so 480 by 360 fills the whole 960 by 720.
    label->setPixmap(
        QPixmap::fromImage(picture.scaled(960, 720, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(label);
    _screenshotDialog = dialog;
    QPointer<UiController> self(this);
    connect(dialog, &QObject::destroyed, this, [self] {
        if (!self.isNull()) {
            self->_screenshotDialog = nullptr;
        }
    });
    dialog->show();
}

// ---- Over the view ----------------------------------------------------------------------------------

namespace {

// Hands the pointer over the view to the active markup while it catches input; everything else (the
// wheel, keys, the pointer while no tool is on) reaches the view.
class MarkupPointerFilter final : public QObject {
public:
    // The view is the parent and so deletes the filter, which keeps the `_view` reference valid
    // for the filter's life.
    MarkupPointerFilter(engine::EngineView& view, MarkupPanelServices services)
        : QObject(&view), _view(view), _services(std::move(services)) {
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &_view) {
            return false;
        }
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease) {
            return false;
        }
        MarkupTargetHandler* handler = _services.Handler();
        MarkupController* controller = handler != nullptr ? handler->ActiveMarkupController() : nullptr;
        if (controller == nullptr || !controller->InputCatcher().CatchInput()) {
            // Forgets a press begun while a tool was on, so that switching the tool off and on
            // again does not continue it as a drag.
            _pressed = false;
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Vector2 position = ToEngine(mouse->position());
        const std::int32_t button =
            mouse->button() == Qt::LeftButton ? 0 : (mouse->button() == Qt::NoButton ? 0 : 1);
        if (type == QEvent::MouseButtonPress) {
            // While a tool catches input, presses of other buttons are swallowed: they neither
            // draw nor reach the view.
            if (mouse->button() != Qt::LeftButton) {
                return true;
            }
            _pressed = true;
            _press = position;
            controller->InputCatcher().PointerDown({position, position, 1, button});
        } else if (type == QEvent::MouseMove) {
            // A drag needs a press seen by this filter as well as the held button. Other moves are
            // consumed without effect.
            if (_pressed && (mouse->buttons() & Qt::LeftButton)) {
                controller->InputCatcher().Drag({position, _press, 1, 0});
            }
        } else if (mouse->button() == Qt::LeftButton && _pressed) {
            // A release sends PointerUp and then PointerClick, after a drag too. Both carry the
            // place of the press beside that of the release.
            _pressed = false;
            controller->InputCatcher().PointerUp({position, _press, 1, 0});
            controller->InputCatcher().PointerClick({position, _press, 1, 0});
        }
        // Requests a repaint, so that what the event changed in the markup becomes visible.
        _view.update();
        return true;
    }

private:
    // Turns Qt's logical point, counted from the top, into device pixels counted from the bottom.
    // With ratio 2 and a view 600 high, (10, 100) becomes (20, 1000).
    Vector2 ToEngine(const QPointF& point) const {
        const double ratio = _view.devicePixelRatioF();
        return {static_cast<float>(point.x() * ratio),
                static_cast<float>((_view.height() - point.y()) * ratio)};
    }

    engine::EngineView& _view;
    MarkupPanelServices _services;
    // True from a caught left press until its release, or until the tool stops catching input.
    bool _pressed = false;
    Vector2 _press;
};

// The text entry of the text tool: a field over the view at the text's anchor, in its size and colour,
// that hands its text back when it loses the focus (or on Enter).
class TextEditField final : public QLineEdit {
public:
    TextEditField(engine::EngineView& view, const std::string& initial, TextEditWindow::FinishCallback finish,
                  Color32 colour, std::function<float()> fontSize, std::function<Vector2()> position)
        : QLineEdit(&view),
          _view(view),
          _finish(std::move(finish)),
          _fontSize(std::move(fontSize)),
          _position(std::move(position)) {
        setObjectName("MarkupTextEdit");
        setText(QString::fromStdString(initial));
        setFrame(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, Opaque(colour));
        setPalette(palette);
        // Size and place are asked for again after each frame, so the field stays on its anchor
        // when the view moves or zooms.
        connect(&view, &engine::EngineView::frameFinished, this, [this] { Follow(); });
        connect(this, &QLineEdit::returnPressed, this, [this] { Finish(); });
        // Placed before it is shown, so it does not appear first in the view's corner.
        Follow();
        show();
        // Leaving the field is what ends the entry, so it must have the focus from the start.
        setFocus(Qt::OtherFocusReason);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        Finish();
    }

private:
    void Follow() {
        const double ratio = _view.devicePixelRatioF();
        QFont font = this->font();
        // The size comes in device pixels: 30 at ratio 2 gives a 15 pixel font, and never less
        // than 6.
        font.setPixelSize(std::max(6, static_cast<int>(_fontSize() / ratio)));
        setFont(font);
        const Vector2 anchor = _position();
        // Measured after setFont, so the box fits the new font. It widens with the text but stays
        // at least 160 wide.
        resize(std::max(160, fontMetrics().horizontalAdvance(text()) + 24), fontMetrics().height() + 8);
        // The reverse of the pointer filter's conversion: at ratio 2 in a view 600 high, an anchor
        // y of 200 puts the field's top at 500.
        move(static_cast<int>(anchor.x / ratio), static_cast<int>(_view.height() - anchor.y / ratio));
    }

    void Finish() {
        if (_finished) {
            return;
        }
        // Set before hide(), because hiding the focused field makes it lose the focus and enter
        // Finish again; the text would then be handed back twice.
        _finished = true;
        // Gone from the view at once, not only when the event loop next deletes it.
        hide();
        if (_finish) {
            _finish(text().toStdString());
        }
        // Finish runs inside the field's own key or focus event, so the object must outlive this
        // call.
        deleteLater();
    }

    engine::EngineView& _view;
    TextEditWindow::FinishCallback _finish;
    std::function<float()> _fontSize;
    std::function<Vector2()> _position;
    bool _finished = false;
};

// Adds a markup to the tree and opens it for editing. The parent is the document root unless the
// page in front has a node of its own.
void StartNewMarkup(const MarkupPanelServices& services) {
    trees::TreeManager* tree = services.ObjectTree();
    if (tree == nullptr) {
        return;
    }
    // A markup on a screenshot, photo or generated drawing belongs to its node.
    trees::ObjectPtr parent = tree->DocumentRoot();
    if (pid::IPdfTabBar* pages = services.Pages()) {
        if (const auto page = pages->ActivePdfTab(); page && page->Identifier) {
            // A shown picture is tried first; only a generated drawing's page is then searched for
            // by its identifier. Other pages leave the root as parent.
            if (auto picture = trees::PictureObject::FindShown(tree, page->ViewType(), *page->Identifier)) {
                parent = picture;
            } else if (page->ViewType() == interaction::TabViewType::DrawingSvg) {
                const core::Guid identifier = *page->Identifier;
                if (auto drawing = tree->FindObject<trees::DrawingObject>(
                        [&](const trees::DrawingObject& o) { return o.Drawing.Identifier == identifier; })) {
                    parent = drawing;
                }
            }
        }
    }
    const trees::ObjectPtr object = tree->AddNewObject(parent, trees::ObjectTypes::Markup);
    // When the tree returns no object, no edit starts.
    if (object) {
        tree->EditObject(object);
    }
}

}  // namespace

// The window owns the dock, the dock owns the panel and the view owns the pointer filter, so the
// pointers in the result are not for the caller to delete.
MarkupPanelInstallation AddMarkupPanel(QMainWindow& window, engine::EngineView& view,
                                       MarkupPanelServices services, shell::CommandTable& commands) {
    MarkupPanelInstallation installation;
    auto* dock = new QDockWidget(Term("Markup/TXT_Header"), &window);
    dock->setObjectName("MarkupDock");
    installation.Panel = new UiController(services, dock);
    dock->setWidget(new shell::DockScrollArea(installation.Panel, dock));
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    installation.Dock = dock;
    new MarkupPointerFilter(view, services);

    // The opener and the screenshot provider are stored outside the view and may be called after
    // it is gone, so they hold a pointer that turns null with it.
    QPointer<engine::EngineView> viewRef(&view);
    TextEditWindow::SetOpener([viewRef](const std::string& initial, TextEditWindow::FinishCallback finish,
                                        Color32 colour, std::function<float()> fontSize,
                                        std::function<Vector2()> position) {
        if (viewRef.isNull()) {
            return;
        }
        new TextEditField(*viewRef, initial, std::move(finish), colour, std::move(fontSize),
                          std::move(position));
    });
    // The target is ignored: the screenshot is whatever the view shows at the moment. No view, an
    // empty grab or a failed encoding gives no picture.
    Markup::SetScreenshotProvider([viewRef](const ITarget&) -> std::optional<Bytes> {
        if (viewRef.isNull()) {
            return std::nullopt;
        }
        const QImage picture = viewRef->grabFramebuffer();
        if (picture.isNull()) {
            return std::nullopt;
        }
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        // JPEG has no alpha channel, so the picture is reduced to plain RGB before it is saved.
        if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPG")) {
            return std::nullopt;
        }
        return Bytes(encoded.begin(), encoded.end());
    });

    // The dock follows its GUI state key, and closing the dock applies and closes the markup.
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [dock = QPointer<QDockWidget>(dock)](core::GuiStateHandler&,
                                             const core::GuiStateChangedEventArgs& e) {
            if (dock.isNull() || e.Key != core::ConfigKey::ShowMarkupPanel) {
                return;
            }
            // A missing value counts as false and hides the dock.
            if (e.HasNewValue() && e.GetNewValue<bool>()) {
                dock->show();
                dock->raise();
            } else {
                dock->hide();
            }
        });
    QObject::connect(dock, &QDockWidget::visibilityChanged, dock, [dock, services](bool visible) {
        MarkupTargetHandler* handler = services.Handler();
        // visibilityChanged also reports false when the dock is merely tabbed behind another one.
        // isHidden() is false in that case, so the edit goes on.
        if (!visible && dock->isHidden() && handler != nullptr &&
            handler->ActiveMarkupController() != nullptr && handler->AllowMarkupPanel()) {
            CloseEditKeepingTheDrawingShown(services);
        }
    });
    commands.Set(interaction::UIID::ShowMarkupPanel, [services] {
        MarkupTargetHandler* handler = services.Handler();
        // A second press ends the edit; a markup that is only shown gives way to a new one.
        if (handler != nullptr && handler->ActiveMarkupController() != nullptr &&
            handler->AllowMarkupPanel()) {
            CloseEditKeepingTheDrawingShown(services);
            return;
        }
        StartNewMarkup(services);
    });
    return installation;
}

}  // namespace qzr::annotations
