/*
 * Builds and runs the dock in which one animation is edited: a button bar above a row tree, a
 * timeline or curve view, and a camera preview. Open creates a controller on a manager and a
 * scene; widget actions go to that controller, and Refresh then copies its state back into the
 * widgets. A null _controller means that no animation is open, so handlers test it before they
 * act. While _refreshing is set, signals raised by the panel's own writes are kept from returning
 * to the controller as user input. _items and _fields tie the controller's rows and parameters to
 * their widgets, so they must be rebuilt together with the tree. The widgets are built before they
 * are connected, because the connections look buttons up by object name.
 */
#include "tools/ui/AnimationEditorPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>

#include "attributes/panel/AttributesViewController.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/FeatureTypes.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/FloatingTextEntry.h"
#include "shell/ui/ScrollViews.h"
#include "shell/ui/SmallControls.h"
#include "shell/ui/WrappingRowLayout.h"
#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimatedCameraController.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/ui/AnimationCurveView.h"
#include "tools/ui/AnimationPlayerPanel.h"
#include "tools/ui/AnimationTimestampButtons.h"
#include "tools/ui/CameraPreview.h"

namespace qzr::tools {

namespace {

using animation::AnimationParameter;
using animation::ItemTree;

using Terms = shell::ScriptLocalization::Animation_Editor;

// fromStdString reads the bytes as UTF-8, so localized terms and file names must arrive in that
// encoding.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// "Saved {0}" with the file's name or path.
QString Saved(const std::string& file) {
    return Text(Terms::TXT_Saved()).replace("{0}", Text(file));
}

// A label dragged sideways: each move reports its pixels and the held keys.
class DurationDragHandle final : public QLabel {
public:
    using QLabel::QLabel;
    // Receives the pixels since the previous mouse event, not since the press. May stay empty;
    // moves are then tracked but not reported.
    std::function<void(int, Qt::KeyboardModifiers)> Dragged;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The press sets the starting point, so the first move reports a distance from here. With
        // a press at 10 and moves to 14 and then 11, Dragged gets 4 and then -3.
        _last = event->position().toPoint().x();
        setCursor(Qt::SizeHorCursor);
        // Accepting the press keeps the following moves and the release coming to this label, even
        // when the pointer leaves it.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int x = event->position().toPoint().x();
        // An event without horizontal movement is dropped, so Dragged is not called with 0. A drag
        // with another button held reports nothing either.
        if ((event->buttons() & Qt::LeftButton) && _last && x != *_last && Dragged) {
            Dragged(x - *_last, event->modifiers());
        }
        // Stored even when nothing was reported, so a later report does not include distance that
        // was passed over silently.
        _last = x;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        _last.reset();
        unsetCursor();
        event->accept();
    }

private:
    // Horizontal position of the latest press or move, in the label's coordinates; empty after a
    // release.
    std::optional<int> _last;
};

}  // namespace

// Builds all widgets first and connects them afterwards, since the Connect methods use _tree,
// _timeline, _curves and the named buttons. The closing Refresh runs without a controller, which
// leaves the button bar disabled until Open.
AnimationEditorPanel::AnimationEditorPanel(QWidget* parent, AnimationPanelServices services)
    : QDockWidget(Text(Terms::TXT_Header()), parent), _services(std::move(services)) {
    setObjectName("AnimationEditor");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(BuildTitleRow(*content));
    BuildButtonBar(*content);
    layout->addWidget(_buttons);
    // Stretch 1 gives the editor area the spare height; the title row and the button bar have no
    // stretch of their own.
    layout->addWidget(BuildEditorArea(*content), 1);
    // The timeline keeps its room; in a window too low for it beside the other panels the editor scrolls
    // rather than make the window taller than the screen.
    content->setMinimumHeight(260);
    setWidget(new shell::DockScrollArea(content, this));
    ConnectTree();
    ConnectActions();
    ConnectOptions();
    ConnectDocking();
    Refresh(true);
}

QLayout* AnimationEditorPanel::BuildTitleRow(QWidget& content) {
    auto* top = new QHBoxLayout;
    _name = new QLabel(&content);
    _name->setObjectName("AnimationNameText");
    top->addWidget(_name, 1);
    _status = new QLabel(&content);
    _status->setObjectName("Status");
    top->addWidget(_status, 2);
    return top;
}

void AnimationEditorPanel::BuildButtonBar(QWidget& content) {
    _buttons = new QWidget(&content);
    // The bar wraps into further rows where the window is narrower than its controls.
    auto* bar = new shell::WrappingRowLayout(_buttons, 4);
    bar->setContentsMargins(0, 0, 0, 0);
    // Makes a button and adds it to the bar in call order. The object name is the key by which
    // Button() finds it later, so renaming one here means changing each lookup as well. Clicks are
    // connected elsewhere, in ConnectActions, ConnectOptions and ConnectDocking.
    auto button = [this, bar](const char* name, const QString& text, const QString& tip) {
        auto* made = new QPushButton(text, _buttons);
        made->setObjectName(name);
        made->setToolTip(tip);
        bar->addWidget(made);
        return made;
    };
    button("PlayPause", Text(Terms::TXT_Play()), Text(Terms::TT_PlayPause()));
    button("AddSketchItem", Text(Terms::TXT_AddItem()), Text(Terms::TT_AddItem()));
    button("AddCamera", Text(Terms::TXT_AddCamera()), Text(Terms::TT_AddCamera()));
    button("CamToHere", Text(Terms::TXT_CamToHere()), Text(Terms::TT_CamToHere()));
    QPushButton* previewCamera =
        button("PreviewCamera", Text(Terms::TXT_Preview()), Text(Terms::TT_Preview()));
    previewCamera->setCheckable(true);
    // Stays hidden until Refresh finds a camera in the animation.
    previewCamera->setVisible(false);
    button("RemoveParameter", Text(Terms::TXT_RemoveParameter()), Text(Terms::TXT_RemoveParameter()));
    button("AddKeyframe", Text(Terms::TXT_AddKeyframe()), Text(Terms::TXT_AddKeyframe()));
    button("RemoveKeyframe", Text(Terms::TXT_RemoveKeyframe()), Text(Terms::TXT_RemoveKeyframe()));
    _calcMode = new QComboBox(_buttons);
    _calcMode->setObjectName("CalcModeDropdown");
    _calcMode->setToolTip(Text(Terms::TXT_CalculationMode()));
    // The order of the entries matters: index 0 is linear and 1 is spline. ConnectOptions passes
    // the chosen index to the controller, and Refresh selects the index the controller reports.
    _calcMode->addItem(Text(Terms::TXT_Linear()));
    _calcMode->addItem(Text(Terms::TXT_Spline()));
    bar->addWidget(_calcMode);
    auto* delayHandle = new DurationDragHandle(Text(Terms::TXT_Delay()), _buttons);
    delayHandle->setObjectName("MagicKeyframeDelayDrag");
    delayHandle->setToolTip(Text(Terms::TT_Delay()));
    // Runs during a drag, by which time _delay, created a few lines below, exists. The text is
    // read back from the controller, so the field shows the value after Drag has applied the
    // pixels and the Ctrl and Shift states.
    delayHandle->Dragged = [this](int pixels, Qt::KeyboardModifiers keys) {
        if (_controller) {
            _controller->MagicKeyframeDelay.Drag(pixels, keys.testFlag(Qt::ControlModifier),
                                                 keys.testFlag(Qt::ShiftModifier));
            _delay->setText(Text(_controller->MagicKeyframeDelay.Value()));
        }
    };
    bar->addWidget(delayHandle);
    _delay = new QLineEdit(_buttons);
    _delay->setObjectName("MagicKeyframeDelay");
    _delay->setToolTip(Text(Terms::TXT_AutoDelay()));
    _delay->setMaximumWidth(70);
    bar->addWidget(_delay);
    button("AddMagic", Text(Terms::TXT_AddmagicKeyframe()), Text(Terms::TXT_AddmagicKeyframe()));
    button("ZoomIn", Text(Terms::TXT_ZoomIn()), Text(Terms::TXT_ZoomIn()));
    button("ZoomOut", Text(Terms::TXT_ZoomOut()), Text(Terms::TXT_ZoomOut()));
    button("Fit", Text(Terms::TXT_Fit()), Text(Terms::TXT_Fit()));
    _timestampTrigger = new TimestampDragDropTrigger(*this, _buttons);
    bar->addWidget(_timestampTrigger);
    _timestampDeleter = new TimestampDeleter(_buttons);
    bar->addWidget(_timestampDeleter);
    auto* snap = new QCheckBox(Text(Terms::TXT_SnapToNearbykeyframe()), _buttons);
    snap->setObjectName("SnapKeyframes");
    snap->setChecked(true);
    bar->addWidget(snap);
    auto* live = new QCheckBox(Text(Terms::TXT_ToggleLiveUpdate()), _buttons);
    live->setObjectName("LiveUpdate");
    live->setChecked(true);
    bar->addWidget(live);
    QPushButton* curves =
        button("CurvesMode", Text(Terms::TXT_TransitionCurveView()), Text(Terms::TXT_TransitionCurveView()));
    curves->setCheckable(true);
    QPushButton* resetScale =
        button("ResetScale", Text(Terms::TXT_ResetScale()), Text(Terms::TXT_ResetScale()));
    QPushButton* resetTime =
        button("ResetTimeFrame", Text(Terms::TXT_ResetTimeFrame()), Text(Terms::TXT_ResetTimeFrame()));
    // The bar starts in timeline mode, where the axis resets are not offered. The CurvesMode
    // handler swaps them with the zoom and fit buttons.
    resetScale->setVisible(false);
    resetTime->setVisible(false);
    button("Undo", Text(Terms::TXT_Undo()), Text(Terms::TXT_Undo()));
    button("Redo", Text(Terms::TXT_Redo()), Text(Terms::TXT_Redo()));
    button("Save", Text(Terms::TXT_Save()), Text(Terms::TXT_SaveAnimation()));
    button("SwitchToPlayer", Text(Terms::TXT_Player()), Text(Terms::TT_Player()));
    button("Close", Text(Terms::TXT_Close()), Text(Terms::TXT_Close()));
}

QWidget* AnimationEditorPanel::BuildEditorArea(QWidget& content) {
    auto* splitter = new QSplitter(Qt::Horizontal, &content);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    // The empty strip above the tree is as high as the timeline's header, so the first tree row
    // starts level with the area below that header. RowTop subtracts the same constant; the two
    // must change together.
    leftLayout->setContentsMargins(0, AnimationTimelineView::HeaderHeight, 0, 0);
    _tree = new QTreeWidget(left);
    _tree->setObjectName("AnimationTree");
    _tree->setColumnCount(2);
    _tree->setHeaderHidden(true);
    // One height for all rows, in step with the single value that RowHeight() gives.
    _tree->setUniformRowHeights(true);
    // Scrolling by pixels lets a row stand partly above the viewport; RowTop takes its position
    // from the tree's actual layout and therefore follows this.
    _tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _tree->setFrameShape(QFrame::NoFrame);
    _tree->header()->setStretchLastSection(true);
    _tree->setColumnWidth(0, 180);
    leftLayout->addWidget(_tree);
    _stack = new QStackedWidget(splitter);
    _stack->setObjectName("EditorStack");
    _timeline = new AnimationTimelineView(*this, _stack);
    // Page 0 is the timeline and page 1 the curves. The CurvesMode handler switches by these
    // indices, so the order of the two addWidget calls must stay.
    _stack->addWidget(_timeline);
    _curves = new AnimationCurveView(*this, _stack);
    _stack->addWidget(_curves);
    _preview = new CameraPreview(splitter);
    splitter->addWidget(left);
    splitter->addWidget(_stack);
    splitter->addWidget(_preview);
    // Index 1 is the stack: when the window widens, the timeline or curves take the extra width,
    // not the tree or the preview.
    splitter->setStretchFactor(1, 1);
    return splitter;
}

void AnimationEditorPanel::ConnectTree() {
    // Attribute rows of the attributes panel are dropped on the tree or the timeline.
    for (QWidget* target : {static_cast<QWidget*>(_tree->viewport()), static_cast<QWidget*>(_timeline)}) {
        target->setAcceptDrops(true);
        // The panel's eventFilter answers the drag events. Qt runs the filter installed last
        // first, so on the viewport the panel sees a drag before the tree view's own handling.
        target->installEventFilter(this);
    }

    // The timeline has no scroll bar connected here; it is repainted on each scroll because its
    // rows have to follow the tree's.
    connect(_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _timeline->update(); });
    connect(_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Finds the row that belongs to the widget by going through _items, which is keyed the
        // other way round. RebuildTree also expands rows and thereby raises this signal;
        // _refreshing stops that from being reported as a toggle by the user.
        for (const auto& [tree, widget] : _items) {
            if (widget == item && _controller && !_refreshing) {
                _controller->NodeToggle(*const_cast<ItemTree*>(tree), true);
            }
        }
        _timeline->update();
    });
    connect(_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        for (const auto& [tree, widget] : _items) {
            if (widget == item && _controller && !_refreshing) {
                _controller->NodeToggle(*const_cast<ItemTree*>(tree), false);
            }
        }
        _timeline->update();
    });
    connect(_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // RebuildTree and Refresh set the current row themselves to show the controller's
        // selection. Without this test that would be sent back as a new selection.
        if (_refreshing || !_controller) {
            return;
        }
        for (const auto& [tree, widget] : _items) {
            if (widget == current) {
                // A row may have no parameter, and the null is then passed on as it is.
                _controller->ItemSelected(tree->Parameter);
                if (_controller->Mode() == animation::EditorModes::Curves) {
                    _curves->Configure();
                }
            }
        }
    });
}

// Connects the buttons whose whole effect is one call on the controller.
void AnimationEditorPanel::ConnectActions() {
    // Wraps an action so that it does nothing without an open animation and is followed by a
    // refresh of the widgets. The refresh leaves the tree's rows alone; when an action changes
    // them, the controller's RowsChanged event brings the rebuild.
    auto act = [this](auto&& action) {
        return [this, action] {
            if (_controller) {
                action(*_controller);
                Refresh(false);
            }
        };
    };
    connect(Button("PlayPause"), &QPushButton::clicked, this, act([](auto& c) { c.PlayPause(); }));
    connect(Button("AddSketchItem"), &QPushButton::clicked, this, act([](auto& c) { c.AddSketchItem(); }));
    connect(Button("AddCamera"), &QPushButton::clicked, this, act([](auto& c) { c.AddCamera(); }));
    connect(Button("CamToHere"), &QPushButton::clicked, this, act([](auto& c) { c.CamToHere(); }));
    connect(Button("RemoveParameter"), &QPushButton::clicked, this,
            act([](auto& c) { c.RemoveSelectedParameter(); }));
    connect(Button("AddKeyframe"), &QPushButton::clicked, this,
            act([](auto& c) { c.AddKeyframeOrAnimation(); }));
    connect(Button("RemoveKeyframe"), &QPushButton::clicked, this,
            act([](auto& c) { c.RemoveKeyframeOrAnimation(); }));
    connect(Button("AddMagic"), &QPushButton::clicked, this, act([](auto& c) { c.AddMagic(); }));
    connect(Button("ZoomIn"), &QPushButton::clicked, this, act([](auto& c) { c.Timeline().ZoomIn(); }));
    connect(Button("ZoomOut"), &QPushButton::clicked, this, act([](auto& c) { c.Timeline().ZoomOut(); }));
    connect(Button("Fit"), &QPushButton::clicked, this, act([](auto& c) { c.Timeline().Fit(); }));
    connect(Button("Undo"), &QPushButton::clicked, this, act([](auto& c) { c.Undo(); }));
    connect(Button("ResetScale"), &QPushButton::clicked, this, act([](auto& c) {
                // The curve axes belong to the selected attribute, so without a selection there is
                // nothing to reset.
                if (c.SelectedParameter() != nullptr) {
                    c.CurveEditor().ResetYAxis();
                }
            }));
    connect(Button("ResetTimeFrame"), &QPushButton::clicked, this, act([](auto& c) {
                if (c.SelectedParameter() != nullptr) {
                    c.CurveEditor().ResetXAxis();
                }
            }));
    connect(Button("Redo"), &QPushButton::clicked, this, act([](auto& c) { c.Redo(); }));
}

void AnimationEditorPanel::ConnectOptions() {
    connect(_buttons->findChild<QCheckBox*>("SnapKeyframes"), &QCheckBox::toggled, this, [this](bool on) {
        if (_controller) {
            _controller->Timeline().SnapEnabled = on;
        }
    });
    connect(_buttons->findChild<QCheckBox*>("LiveUpdate"), &QCheckBox::toggled, this, [this](bool on) {
        if (_controller) {
            _controller->Timeline().LiveUpdate = on;
        }
    });
    // Reached by a click and also by ShowTimeline, which unchecks the button. The controller's
    // mode, the visible page and the offered buttons change together here, so code that wants
    // another view should go through the button.
    connect(Button("CurvesMode"), &QPushButton::toggled, this, [this](bool on) {
        if (!_controller) {
            return;
        }
        _controller->SetMode(on ? animation::EditorModes::Curves : animation::EditorModes::Timeline);
        _stack->setCurrentIndex(on ? 1 : 0);
        // The axis resets belong to the curves; zoom and fit to the timeline.
        for (const char* name : {"ResetScale", "ResetTimeFrame"}) {
            Button(name)->setVisible(on);
        }
        for (const char* name : {"ZoomIn", "ZoomOut", "Fit"}) {
            Button(name)->setVisible(!on);
        }
        if (on) {
            _curves->Configure();
        }
        Refresh(false);
    });
    // Only a choice of the user changes the calc mode, not the value the panel shows.
    connect(_calcMode, &QComboBox::activated, this, [this](int index) {
        if (_controller) {
            _controller->CalcModeChanged(index);
            // The calculation mode changes the shape of the drawn segments, so visible curves are
            // configured again after the controller has taken the new mode.
            if (_controller->Mode() == animation::EditorModes::Curves) {
                _curves->Configure();
            }
            Refresh(false);
        }
    });
    connect(_delay, &QLineEdit::returnPressed, this, [this] {
        if (_controller) {
            // The field is rewritten from the controller after the submit, so it shows the value
            // now held there, which may differ from the typed text.
            _controller->MagicKeyframeDelay.OnSubmit(_delay->text().toStdString(), true);
            _delay->setText(Text(_controller->MagicKeyframeDelay.Value()));
        }
    });
    connect(Button("PreviewCamera"), &QPushButton::toggled, this, [this](bool on) {
        // Refresh mirrors the preview state into this button with setChecked, which raises toggled
        // too; _refreshing keeps that from switching the preview.
        if (_scene && _scene->CameraControl() != nullptr && !_refreshing) {
            _scene->CameraControl()->SetPreviewActive(on);
        }
    });
}

void AnimationEditorPanel::ConnectDocking() {
    connect(Button("Save"), &QPushButton::clicked, this, [this] { AskSaveFile(); });
    connect(Button("Close"), &QPushButton::clicked, this, [this] {
        if (_controller) {
            // CloseAnimation needs the controller, which Close() destroys, so it has to come
            // first.
            _controller->CloseAnimation();
        }
        Close();
        // Close() itself leaves AnimationActive as it is. It is cleared for this button alone,
        // since the switch to the player also calls Close() while the animation goes on there.
        SetState(core::ConfigKey::AnimationActive, false);
    });
    // The player takes the open animation; the editor gives way to it.
    connect(Button("SwitchToPlayer"), &QPushButton::clicked, this, [this] {
        // By name: the docks have no meta-object of their own, so a cast by type would take any dock.
        auto* panel = parentWidget() != nullptr
                          ? dynamic_cast<AnimationPlayerPanel*>(
                                parentWidget()->findChild<QDockWidget*>("AnimationPlayer"))
                          : nullptr;
        // The player must have taken the model before the editor closes. If it is missing or the
        // binding fails, the editor stays open with its controller unchanged.
        if (!_controller || panel == nullptr || !panel->BindLoadedModel()) {
            return;
        }
        // PlayPause toggles, so it is called just when playback runs; otherwise it would start it.
        if (_controller->IsPlaying()) {
            _controller->PlayPause();
        }
        Close();
        panel->Controller()->ConfigurePlayer();
        panel->show();
        panel->raise();
    });
}

// Unchecking the button runs the CurvesMode handler, which switches the page and the buttons.
// SetTimelineMode is called in either case, because the handler does not run when the button was
// already unchecked.
void AnimationEditorPanel::ShowTimeline() {
    if (QPushButton* curves = Button("CurvesMode"); curves != nullptr && curves->isChecked()) {
        curves->setChecked(false);
    }
    if (_controller) {
        _controller->SetTimelineMode();
    }
}

// Asks for the name of a new timestamp at the place where the trigger was dropped. The answer
// comes later through callbacks, so the trigger stays marked as creating until the entry is
// submitted or cancelled, and a further drop in that time is ignored.
void AnimationEditorPanel::DropTimestampTrigger(TimestampDragDropTrigger& trigger, const QPoint& at) {
    if (!_controller || trigger.CreatingTimestamp()) {
        return;
    }
    trigger.SetCreatingTimestamp(true);
    // Read now and captured by value, so the timestamp lands where this drop happened, whatever
    // the trigger does while the name is typed.
    const float position = trigger.DropPosition();
    // The text entry may answer after the panel or the trigger is destroyed. A QPointer turns null
    // then, and each callback tests it before use.
    const QPointer<AnimationEditorPanel> self(this);
    const QPointer<TimestampDragDropTrigger> button(&trigger);
    auto done = [button] {
        if (!button.isNull()) {
            button->SetCreatingTimestamp(false);
        }
    };
    GetTextInputInstance(*_timeline, at)
        ->Show(
            [self, position, done](const std::string& name) {
                done();
                if (!self.isNull() && self->_controller) {
                    self->_controller->CreateTimestamp(name, position);
                    self->_timeline->update();
                }
            },
            [self](const std::string& name) {
                // With the panel gone or the animation closed, no name counts as free.
                return !self.isNull() && self->_controller && self->_controller->IsTimestampNameFree(name);
            },
            [self, done] {
                done();
                if (!self.isNull() && self->_controller) {
                    self->_controller->CancelCreateTimestamp();
                    self->_timeline->update();
                }
            });
}

bool AnimationEditorPanel::CanDrop(const QMimeData* data) {
    return data != nullptr && data->hasFormat(attributes::AttributeRowMimeType);
}

// Adds the dragged attribute to the animation, bound to the first item of the scene's selection;
// further selected items are left out. Returns true when a parameter was handed to the controller.
// On false the caller does not accept the drop, and a status text appears just for the empty
// selection.
bool AnimationEditorPanel::Drop(const QMimeData* data) {
    if (!_controller || !_scene || !CanDrop(data)) {
        return false;
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and fails the test below.
    const auto json =
        nlohmann::json::parse(data->data(attributes::AttributeRowMimeType).toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("Key") || !json["Key"].is_string()) {
        return false;
    }
    const auto selection = _scene->Selection();
    if (selection.empty()) {
        _status->setText(Text(Terms::TXT_SelectItemFirst()));
        return false;
    }
    animation::IAnimatableItem& item = *selection.front();
    const auto& providers = item.Attributes().Attributes();
    // The key has to exist on the selected item too. A payload with the key Width, dragged from
    // one item, is refused when the first selected item has no attribute under that name.
    const auto found = providers.find(json["Key"].get<std::string>());
    if (found == providers.end()) {
        return false;
    }
    _controller->AddParameter(item, found->second, false, false, false);
    Refresh(true);
    return true;
}

bool AnimationEditorPanel::eventFilter(QObject* watched, QEvent* event) {
    // A value field's clicks (each press) go to its double-click handler, which tells its double clicks;
    // Qt's own double-click event, which follows the second press, is not used.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // The pointer serves as a lookup key: for the tree's viewport and the timeline, which
        // share this filter, the search finds no entry and the event goes on to the switch.
        const auto clicks = _fieldClicks.find(static_cast<const QLineEdit*>(watched));
        if (clicks != _fieldClicks.end()) {
            if (event->type() == QEvent::MouseButtonDblClick) {
                // Swallowed, so the line edit does not run its own double-click action, such as
                // selecting a word, beside the handler's.
                return true;
            }
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The press is not consumed here. It continues to the field, which still places
                // its cursor and takes the focus.
                clicks->second->OnPointerClick(mouse);
            }
        }
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. Accepting here
            // means that the format fits and an animation is open; the selection and the key are
            // tested at the drop, which can therefore still be refused.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (CanDrop(drag->mimeData()) && _controller) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (Drop(drop->mimeData())) {
                drop->acceptProposedAction();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDockWidget::eventFilter(watched, event);
}

// The click handlers, the selection subscription and the controller go before the other members,
// since the subscription's callback uses this panel and the controller was built on the objects
// that _manager and _scene hold.
AnimationEditorPanel::~AnimationEditorPanel() {
    DropFieldClicks();
    _sceneSelection.Reset();
    _controller.reset();
}

shell::ColorPickerManager* AnimationEditorPanel::ColorPickers() const {
    return _services.ColorPickers ? _services.ColorPickers() : nullptr;
}

// Writes the state just when it differs, so the frequent calls from Refresh do not set the same
// value again. Without a state handler the call does nothing.
void AnimationEditorPanel::SetState(core::ConfigKey key, bool value) {
    core::GuiStateHandler* state = _services.GuiState ? _services.GuiState() : nullptr;
    if (state != nullptr && core::GuiStateHandler::Is(key) != value) {
        state->Set(key, core::Value(value));
    }
}

// Searches the bar's children by object name and returns null for an unknown one. Most callers use
// the result directly, so a name must match one given in BuildButtonBar.
QPushButton* AnimationEditorPanel::Button(const char* objectName) const {
    return _buttons->findChild<QPushButton*>(objectName);
}

void AnimationEditorPanel::Open(std::shared_ptr<animation::AnimationPersistenceManager> manager,
                                std::shared_ptr<animation::IAnimationScene> scene) {
    // Ends the previous animation first. Both parameters are taken by value, so the manager and
    // scene stay alive even when Close() drops the panel's own pointers to the same objects.
    Close();
    _manager = std::move(manager);
    _scene = std::move(scene);
    _controller = std::make_unique<animation::AnimationEditorController>(*_manager, *_scene);
    // Subscribed before Start(), so events raised while the controller starts already reach the
    // panel. Changes raised during a refresh are skipped, as that refresh is already writing the
    // widgets.
    _changedToken = _controller->Changed.Subscribe([this] {
        if (!_refreshing) {
            Refresh(false);
        }
    });
    _rowsToken = _controller->RowsChanged.Subscribe([this] { Refresh(true); });
    _controller->Start();
    _preview->Bind(_scene->CameraControl());
    SetState(core::ConfigKey::AnimationActive, true);
    SetState(core::ConfigKey::EditingAnimation, true);
    _delay->setText(Text(_controller->MagicKeyframeDelay.Value()));
    _status->clear();
    Refresh(true);
    show();
    raise();
}

// Opens the animation of the loaded model. Without a manager or a scene it shows the panel with a
// hint and returns false, leaving an animation that is already open as it was.
bool AnimationEditorPanel::OpenLoadedModel() {
    animation::AnimationPersistenceManager* manager = _services.Animations ? _services.Animations() : nullptr;
    if (manager == nullptr) {
        _status->setText(Text(Terms::TXT_NeedsModel()));
        show();
        return false;
    }
    std::shared_ptr<animation::IAnimationScene> scene = manager->Scene();
    if (!scene) {
        _status->setText(Text(Terms::TXT_NeedsModel()));
        show();
        return false;
    }
    // shared_from_this requires the manager to be owned by a shared_ptr; the panel then shares
    // that ownership until Close().
    Open(manager->shared_from_this(), std::move(scene));
    PointOfInterestController* points = _services.PointsOfInterest ? _services.PointsOfInterest() : nullptr;
    if (points != nullptr && points->Selection() != nullptr) {
        // Subscribed after Open, because the Close() inside Open resets this subscription. The
        // event's arguments are ignored; the selection is read again from the scene, which gives
        // it as animatable items.
        _sceneSelection = points->Selection()->SubscribeSelectionChanged(
            [this](const interaction::SelectionChangedEventArgs&) {
                if (_controller && _scene && !_refreshing) {
                    _controller->SceneSelectionChanged(_scene->Selection());
                }
            });
    }
    return true;
}

// Can be called with nothing open, as the first Open does. The preview is unbound while the scene
// still exists, and the controller goes before the scene and the manager it was built on.
void AnimationEditorPanel::Close() {
    _sceneSelection.Reset();
    _preview->Bind(nullptr);
    SetState(core::ConfigKey::EditingAnimation, false);
    SetState(core::ConfigKey::CameraPresentInAnimation, false);
    // Emptied before the tree is cleared, so signals raised by clear() match no row and call
    // nothing on the controller.
    _items.clear();
    _fields.clear();
    DropFieldClicks();
    _tree->clear();
    _controller.reset();
    _scene.reset();
    _manager.reset();
    hide();
}

// Save and SaveToBytes take no configuration, so before either is called this compares the
// manager's current one with the controller's by address. No current configuration passes the
// test. Both _manager and _controller must be set; SaveFile and SendFile check that beforehand and
// turn the exception into a status text.
void AnimationEditorPanel::CheckStillCurrent() const {
    if (_manager->CurrentConfiguration() != nullptr &&
        _manager->CurrentConfiguration().get() != &_controller->Configuration()) {
        throw base::InvalidOperationError("Another animation became current.");
    }
}

void AnimationEditorPanel::AskSaveFile() {
    shell::FileChooserManager* chooser = _services.FileChooser ? _services.FileChooser() : nullptr;
    if (chooser == nullptr || !_controller) {
        return;
    }
    // The chooser answers later, possibly after the panel is destroyed. It calls back with a path
    // to write to, or with a request target for a client; SaveFile and SendFile test again that an
    // animation is still open.
    const QPointer<AnimationEditorPanel> self(this);
    chooser->ShowWithClientRoute(
        shell::OpenSaveEnum::Save, AnimationFileExtension(),
        shell::FileChooserManager::StringCallback([self](const std::string& path) {
            if (!self.isNull()) {
                self->SaveFile(path);
            }
        }),
        shell::FileChooserManager::PathCallback([self](platform::RequestPath target) {
            if (!self.isNull()) {
                self->SendFile(target);
            }
        }));
}

void AnimationEditorPanel::SaveFile(const std::string& path) {
    if (!_manager || !_controller) {
        return;
    }
    try {
        CheckStillCurrent();
        _manager->Save(path);
        _status->setText(Saved(path));
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        _status->setText(Text(error.what()));
    }
}

void AnimationEditorPanel::SendFile(const platform::RequestPath& target) {
    if (!_manager || !_controller) {
        return;
    }
    try {
        // Runs before any bytes are made, so an outdated panel sends nothing.
        CheckStillCurrent();
        SendAnimationToClient(target, _manager->SaveToBytes(), _status, Saved(shell::ChosenFileName(target)));
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        _status->setText(Text(error.what()));
    }
}

// Null for a row that has no widget, so callers test the result. The keys are addresses in the
// controller's item tree and hold until its rows change.
QTreeWidgetItem* AnimationEditorPanel::TreeItem(const ItemTree* item) const {
    const auto it = _items.find(item);
    return it == _items.end() ? nullptr : it->second;
}

QLineEdit* AnimationEditorPanel::ValueField(const AnimationParameter* parameter) const {
    const auto it = _fields.find(parameter);
    return it == _fields.end() ? nullptr : it->second;
}

int AnimationEditorPanel::RowHeight() const {
    return 26;
}

// Gives a row's top measured from below the timeline's header, or -1 when the row has no widget or
// is hidden under a collapsed one. With rows 26 high and the tree unscrolled, the third row lies
// at 52 in the viewport; mapping adds the header's height and the subtraction removes it, which
// leaves 52. A row scrolled above the viewport gives a negative top.
int AnimationEditorPanel::RowTop(const ItemTree* item) const {
    QTreeWidgetItem* widget = TreeItem(item);
    if (widget == nullptr) {
        return -1;
    }
    const QRect r = _tree->visualItemRect(widget);
    if (!r.isValid()) {
        return -1;
    }
    return r.top() + _tree->viewport()->mapTo(_tree->parentWidget(), QPoint(0, 0)).y() -
           AnimationTimelineView::HeaderHeight;
}

void AnimationEditorPanel::RebuildTree() {
    // Clearing, expanding and selecting below all raise tree signals; the flag keeps their
    // handlers from changing the controller's state.
    _refreshing = true;
    _items.clear();
    _fields.clear();
    _tree->clear();
    if (_controller) {
        // A std::function, because the lambda has to call itself for the branches of each item.
        // The order of siblings in the tree is the order of the controller's vectors.
        std::function<void(const std::vector<std::unique_ptr<ItemTree>>&, QTreeWidgetItem*)> add =
            [&](const std::vector<std::unique_ptr<ItemTree>>& level, QTreeWidgetItem* parent) {
                for (const auto& item : level) {
                    auto* widget =
                        parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(_tree);
                    widget->setText(0, Text(item->Name));
                    widget->setSizeHint(0, QSize(0, RowHeight()));
                    _items[item.get()] = widget;
                    add(item->Branches, widget);
                }
            };
        add(_controller->Root(), nullptr);
        for (const auto& [item, widget] : _items) {
            // A second pass, so that the branches of a row exist before it is expanded.
            widget->setExpanded(item->IsExpanded);
            AnimationParameter* parameter = item->Parameter;
            // Rows that just group others, or whose parameter has no input or attribute provider,
            // get no value field.
            if (parameter == nullptr || parameter->Input == nullptr || !parameter->AttributeProvider) {
                continue;
            }
            auto* field = new QLineEdit(_tree);
            field->setObjectName("ValueInput");
            field->setFrame(false);
            // The tree takes ownership of the field and deletes it with its row, which is why
            // _fields is emptied whenever the tree is cleared.
            _tree->setItemWidget(widget, 1, field);
            _fields[parameter] = field;
            field->installEventFilter(this);
            EquipField(*field, *parameter);
            animation::ValueInput* input = parameter->Input;
            connect(field, &QLineEdit::returnPressed, this, [this, field, input] {
                if (!_controller) {
                    return;
                }
                // Copied before the parameter is selected, so nothing the selection does to the
                // field can change what is submitted.
                const std::string text = field->text().toStdString();
                _controller->SelectParameter(*input);
                input->Submitted(text);
                Refresh(false);
            });
        }
        AnimationParameter* selected = _controller->SelectedParameter();
        if (selected != nullptr && selected->TreeViewItem != nullptr && selected->TreeViewItem->IsVisible) {
            if (QTreeWidgetItem* widget = TreeItem(selected->TreeViewItem)) {
                _tree->setCurrentItem(widget);
            }
        }
    }
    _refreshing = false;
}

// Copies the controller's state into the widgets. Pass true when rows were added or removed, which
// rebuilds the tree first; false keeps the row widgets, and with them the focus and a text being
// typed. Without a controller the bar is disabled and the name cleared.
void AnimationEditorPanel::Refresh(bool rows) {
    if (rows) {
        RebuildTree();
    }
    const bool open = _controller != nullptr;
    _buttons->setEnabled(open);
    if (!open) {
        _name->clear();
        _timeline->update();
        return;
    }
    // Set again, since RebuildTree clears it at its end.
    _refreshing = true;
    auto& c = *_controller;
    _name->setText(Text(c.Configuration().Name));
    Button("PlayPause")->setText(Text(c.IsPlaying() ? Terms::TXT_Pause() : Terms::TXT_Play()));
    AnimationParameter* selected = c.SelectedParameter();
    // A keyframe can be removed when at least one of the selected parameter's keyframes is
    // highlighted; highlighted keyframes of other parameters do not count.
    const bool highlighted =
        selected != nullptr && selected->Entry != nullptr &&
        std::any_of(selected->Entry->Keyframes.begin(), selected->Entry->Keyframes.end(),
                    [&c](const auto& keyframe) { return c.IsKeyframeHighlighted(keyframe.get()); });
    Button("RemoveKeyframe")->setEnabled(highlighted);
    Button("AddKeyframe")->setEnabled(selected != nullptr);
    Button("RemoveParameter")->setEnabled(selected != nullptr);
    // With a camera present, adding one gives way to the buttons that move and preview it.
    Button("AddCamera")->setVisible(!c.CameraPresent());
    SetState(core::ConfigKey::CameraPresentInAnimation, c.CameraPresent());
    Button("SwitchToPlayer")
        ->setEnabled(c.Configuration().GetAnimationTargetType() != animation::AnimationTargetType::Undefined);
    Button("CamToHere")->setVisible(c.CameraPresent());
    Button("PreviewCamera")->setVisible(c.CameraPresent());
    if (_scene && _scene->CameraControl() != nullptr) {
        Button("PreviewCamera")->setChecked(_scene->CameraControl()->PreviewActive());
    }
    Button("Undo")->setEnabled(c.CanUndo());
    Button("Redo")->setEnabled(c.CanRedo());
    _calcMode->setEnabled(c.CalcModeAvailable());
    // With no value to show, the last entry stays selected in the box.
    if (const auto shown = c.CalcModeShown()) {
        _calcMode->setCurrentIndex(*shown);
    }
    for (const auto& [parameter, field] : _fields) {
        if (parameter->Input == nullptr) {
            continue;
        }
        // A focused field keeps its text, so a refresh during playback, for example, does not
        // overwrite what the user is typing.
        if (!field->hasFocus()) {
            field->setText(Text(parameter->Input->Text()));
        }
        // Set in both cases, so a field whose highlight has ended gets the tree's base colour
        // back.
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, parameter->Input->Highlighted() ? QColor(255, 224, 178)
                                                                         : _tree->palette().base().color());
        field->setPalette(palette);
    }
    // A row under a collapsed one stays hidden (selecting it would open its rows).
    if (selected != nullptr && selected->TreeViewItem != nullptr && selected->TreeViewItem->IsVisible) {
        if (QTreeWidgetItem* widget = TreeItem(selected->TreeViewItem);
            widget != nullptr && _tree->currentItem() != widget) {
            _tree->setCurrentItem(widget);
        }
    }
    _refreshing = false;
    // Both views are repainted after the tree is settled, as the timeline's rows have to match it.
    _timeline->update();
    _curves->update();
}

}  // namespace qzr::tools
