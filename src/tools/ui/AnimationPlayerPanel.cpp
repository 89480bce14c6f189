/*
 * Shows the open animation of the bound manager and passes the user's input to an
 * AnimationPlayerController. Control runs in a circle: a widget signal calls the controller, its
 * Changed event calls Refresh, and Refresh writes the controller's state back into the widgets.
 * The _refreshing flag breaks that circle, since the widgets send the same signals for a written
 * value as for a user's. Loading goes through Open, which binds the loaded model's manager before
 * using it. Time stamps appear twice, as entries of a list and as markers above the slider, both
 * rebuilt together.
 */
#include "tools/ui/AnimationPlayerPanel.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/FeatureTypes.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/ui/AnimationEditorPanel.h"

namespace qzr::tools {

namespace {

using Terms = shell::ScriptLocalization::Animation_Player;
using EditorTerms = shell::ScriptLocalization::Animation_Editor;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Ticks of a wall-clock time at the Unix epoch; the calendar shows the time as it is, in UTC.
constexpr std::int64_t EpochTicks = 621'355'968'000'000'000;

// Whole milliseconds since the epoch: with 10,000 ticks to a millisecond, EpochTicks + 15,000
// becomes 1 ms. The rest is dropped, so a time converted here and back can come out slightly
// earlier.
QDateTime ToDateTime(core::TimeSpan t) {
    return QDateTime::fromMSecsSinceEpoch((t.Ticks() - EpochTicks) / core::TimeSpan::TicksPerMillisecond,
                                          Qt::UTC);
}

// The inverse of ToDateTime: 1 ms after the epoch gives EpochTicks + 10,000.
core::TimeSpan FromDateTime(const QDateTime& time) {
    return core::TimeSpan(time.toMSecsSinceEpoch() * core::TimeSpan::TicksPerMillisecond + EpochTicks);
}

// The strip above the slider: places its markers again when it is resized.
class MarkerStrip final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> Resized;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (Resized) {
            Resized();
        }
    }
};

// A time stamp's marker: its name; a double click goes to it.
class TimestampMarker final : public QLabel {
public:
    // PlaceMarkers reads the time stamp's name back from the object name, so the "Timestamp:"
    // prefix must be the same in both places. No layout manages the marker, so it takes its size
    // from its text here; its width is needed to centre it.
    TimestampMarker(const QString& name, QWidget* parent) : QLabel(name, parent) {
        setObjectName("Timestamp:" + name);
        setFrameShape(QFrame::StyledPanel);
        setToolTip(name);
        adjustSize();
    }
    std::function<void()> DoubleClicked;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        event->accept();
        if (DoubleClicked) {
            DoubleClicked();
        }
    }
};

}  // namespace

std::string AnimationFileExtension() {
    return shared::ContainerFileTypes::Shared()[shared::FeatureTypes::AnimationConfiguration];
}

// The command table is kept by reference and must outlive the panel. Widgets are built first, then
// connected, and the closing Refresh sets the state without a controller.
AnimationPlayerPanel::AnimationPlayerPanel(QWidget* parent, AnimationPanelServices services,
                                           shell::CommandTable& commands)
    : QDockWidget(Text(Terms::TXT_Header()), parent), _services(std::move(services)), _commands(commands) {
    setObjectName("AnimationPlayer");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    _name = new QLabel(content);
    _name->setObjectName("AnimationNameText");
    layout->addWidget(_name);
    auto* row = new QHBoxLayout;
    _playPause = new QPushButton(Text(Terms::TXT_Play()), content);
    _playPause->setObjectName("PlayPause");
    _playPause->setToolTip(Text(Terms::TXT_PlayPause()));
    _startTime = new QLabel(content);
    _startTime->setObjectName("StartTimeDisplay");
    auto* strip = new MarkerStrip(content);
    strip->setObjectName("TimelineSlideArea");
    // The strip can be resized before anything is bound; PlaceMarkers then returns at once.
    strip->Resized = [this] { PlaceMarkers(); };
    _slideArea = strip;
    _timeline = new QSlider(Qt::Horizontal, content);
    _timeline->setObjectName("Timeline");
    // The slider counts whole steps, while the controller works with a fraction from 0 to 1: half
    // of SliderSteps stands for 0.5.
    _timeline->setRange(0, SliderSteps);
    _endTime = new QLabel(content);
    _endTime->setObjectName("EndTimeDisplay");
    auto* track = new QVBoxLayout;
    track->setSpacing(0);
    track->addWidget(_slideArea);
    track->addWidget(_timeline);
    row->addWidget(_playPause);
    row->addWidget(_startTime);
    row->addLayout(track, 1);
    row->addWidget(_endTime);
    layout->addLayout(row);
    auto* window = new QHBoxLayout;
    _previous = new QPushButton(QStringLiteral("<"), content);
    _previous->setObjectName("PreviousTimestamp");
    _previous->setToolTip(Text(Terms::TT_PreviousTimestamp()));
    _timestampSelection = new QComboBox(content);
    _timestampSelection->setObjectName("TimestampSelection");
    _timestampSelection->setPlaceholderText(Text(Terms::TXT_Timestamps()));
    _next = new QPushButton(QStringLiteral(">"), content);
    _next->setObjectName("NextTimestamp");
    _next->setToolTip(Text(Terms::TT_NextTimestamp()));
    _zoomIn = new QPushButton(Text(Terms::TXT_ZoomIn()), content);
    _zoomIn->setObjectName("ZoomIn");
    _zoomOut = new QPushButton(Text(Terms::TXT_ZoomOut()), content);
    _zoomOut->setObjectName("ZoomOut");
    _reset = new QPushButton(Text(Terms::TXT_Reset()), content);
    _reset->setObjectName("ResetTimeScale");
    _reset->setToolTip(Text(Terms::TT_Reset()));
    _calendar = new QDateTimeEdit(content);
    _calendar->setObjectName("WallClockCalendar");
    _calendar->setCalendarPopup(true);
    // Matches the UTC times from ToDateTime; with local time the calendar would show the hours
    // shifted by the computer's offset.
    _calendar->setTimeSpec(Qt::UTC);
    _calendar->setDisplayFormat("dd/MM/yyyy HH:mm");
    _calendar->hide();
    window->addWidget(_previous);
    window->addWidget(_timestampSelection, 1);
    window->addWidget(_next);
    window->addWidget(_zoomIn);
    window->addWidget(_zoomOut);
    window->addWidget(_reset);
    window->addWidget(_calendar);
    layout->addLayout(window);
    auto* second = new QHBoxLayout;
    _time = new QLabel(content);
    _time->setObjectName("TimeText");
    _speed = new QComboBox(content);
    _speed->setObjectName("PlaybackSpeed");
    _close = new QPushButton(Text(Terms::TXT_Close()), content);
    _close->setObjectName("Close");
    second->addWidget(_time, 1);
    second->addWidget(_speed);
    _edit = new QPushButton(Text(Terms::TXT_Edit()), content);
    _edit->setObjectName("Edit");
    second->addWidget(_edit);
    second->addWidget(_close);
    layout->addLayout(second);
    _status = new QLabel(content);
    _status->setObjectName("Status");
    _status->setWordWrap(true);
    layout->addWidget(_status);
    setWidget(content);

    connect(_playPause, &QPushButton::clicked, this, [this] {
        if (_controller) {
            _controller->PlayPausePressed();
        }
    });
    // valueChanged also fires when Refresh moves the slider during playback. Without the flag that
    // rounded position would be sent back to the controller as if the user had dragged there.
    connect(_timeline, &QSlider::valueChanged, this, [this](int value) {
        if (!_refreshing && _controller) {
            _controller->SliderUpdate(static_cast<float>(value) / SliderSteps);
        }
    });
    // Clearing the list or having no selection reports index -1, which names no time stamp.
    connect(_timestampSelection, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!_refreshing && index >= 0 && _controller) {
            _controller->SelectTimestamp(_timestampSelection->itemText(index).toStdString());
        }
    });
    // Choosing the entry already chosen goes to it again.
    connect(_timestampSelection, &QComboBox::activated, this, [this](int index) {
        // currentIndexChanged stays silent when the index does not change, so this signal is the
        // one that reports a repeated choice.
        if (!_refreshing && index >= 0 && _controller && _controller->SelectedTimestamp() &&
            static_cast<int>(*_controller->SelectedTimestamp()) == index) {
            _controller->SelectTimestamp(_timestampSelection->itemText(index).toStdString());
        }
    });
    // Turns a controller operation into a click handler. The controller is looked up at the click,
    // not captured, because Bind replaces it; the buttons keep their connections through a change
    // of model.
    const auto call = [this](void (animation::AnimationPlayerController::*operation)()) {
        return [this, operation] {
            if (_controller && _controller->HasAnimation()) {
                (_controller.get()->*operation)();
            }
        };
    };
    connect(_previous, &QPushButton::clicked, this,
            call(&animation::AnimationPlayerController::PreviousTimestamp));
    connect(_next, &QPushButton::clicked, this, call(&animation::AnimationPlayerController::NextTimestamp));
    connect(_zoomIn, &QPushButton::clicked, this, call(&animation::AnimationPlayerController::ZoomIn));
    connect(_zoomOut, &QPushButton::clicked, this, call(&animation::AnimationPlayerController::ZoomOut));
    connect(_reset, &QPushButton::clicked, this, call(&animation::AnimationPlayerController::ResetTimeScale));
    // Refresh sets the calendar too, so only a change made outside it moves the animation to the
    // chosen time.
    connect(_calendar, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& time) {
        if (!_refreshing && _controller && _controller->HasAnimation()) {
            _controller->SelectDateTime(FromDateTime(time));
        }
    });
    // The entries carry only display texts; the speed comes from the option list of the type in
    // _speedsFor, at the same index. The box must therefore be filled from that same type, and the
    // bounds check covers a display list longer than its values.
    connect(_speed, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (_refreshing || index < 0 || !_speedsFor || !_controller) {
            return;
        }
        const auto option = animation::AnimationPlayerController::GetDropdownOption(*_speedsFor);
        if (static_cast<std::size_t>(index) < option.Values.size()) {
            _controller->SetPlaybackSpeed(option.Values[static_cast<std::size_t>(index)]);
        }
    });
    // The editor takes the open animation; the player gives way to it.
    connect(_edit, &QPushButton::clicked, this, [this] {
        hide();
        _commands.Execute(interaction::UIID::CreateAnimation);
    });
    // Closes the animation but leaves the controller and manager bound, so a later load of the
    // same model can use them again.
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_controller) {
            _controller->CloseAnimation();
        }
        hide();
    });
    Refresh();
}

// Binding the same manager again keeps the controller and its state. Otherwise the old controller
// goes before its manager is released, because it was built on a reference to it. A null manager
// leaves the panel unbound, and Refresh then shows the disabled state.
void AnimationPlayerPanel::Bind(std::shared_ptr<animation::AnimationPersistenceManager> manager) {
    if (manager == _manager) {
        return;
    }
    _controller.reset();
    _manager = std::move(manager);
    if (_manager) {
        _controller = std::make_unique<animation::AnimationPlayerController>(*_manager);
        _controller->Changed.Subscribe([this] { Refresh(); });
    }
    Refresh();
}

// The panel shares ownership of the manager, so the service must hold it in a shared_ptr for
// shared_from_this to work. Without a manager the panel is still shown, so that the message can be
// read, and an earlier binding stays as it is.
bool AnimationPlayerPanel::BindLoadedModel() {
    animation::AnimationPersistenceManager* manager = _services.Animations ? _services.Animations() : nullptr;
    if (manager == nullptr) {
        _status->setText(Text(EditorTerms::TXT_NeedsModel()));
        show();
        return false;
    }
    Bind(manager->shared_from_this());
    return true;
}

// The controller goes first, while the manager it refers to and the widgets its Changed handler
// writes to still exist.
AnimationPlayerPanel::~AnimationPlayerPanel() {
    _controller.reset();
}

// Capturing the path by reference is fine because Open runs the function before it returns;
// _manager is set by then, as Open binds first.
void AnimationPlayerPanel::LoadFile(const std::string& path) {
    Open([this, &path] { _manager->Load(path); });
}

void AnimationPlayerPanel::LoadUpload(const platform::RequestPath& upload) {
    // The upload carries the client's file: nothing is read from this computer.
    Open([this, &upload] {
        _manager->LoadBytes(shell::ChosenFileName(upload), shell::ClientUploadBytes(upload));
    });
}

// Runs a load against the loaded model's manager. A load that throws is logged and its message put
// in the status line; the panel comes to the front either way, so the user sees the result.
// Without a model the load is not run at all.
void AnimationPlayerPanel::Open(const std::function<void()>& load) {
    if (!BindLoadedModel()) {
        return;
    }
    try {
        load();
        _status->clear();
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        _status->setText(Text(error.what()));
    }
    show();
    raise();
}

// Saves through the bound manager and does nothing without one. The status line names the path on
// success and gives the error's text on failure.
void AnimationPlayerPanel::SaveFile(const std::string& path) {
    if (!_manager) {
        return;
    }
    try {
        _manager->Save(path);
        _status->setText(Text(EditorTerms::TXT_Saved()).replace("{0}", Text(path)));
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        _status->setText(Text(error.what()));
    }
}

// The catch covers what is thrown while the bytes are made or the sending starts. A failure
// reported later reaches the status line through the callback in SendAnimationToClient.
void AnimationPlayerPanel::SendFile(const platform::RequestPath& target) {
    if (!_manager) {
        return;
    }
    try {
        SendAnimationToClient(
            target, _manager->SaveToBytes(), _status,
            Text(EditorTerms::TXT_Saved()).replace("{0}", Text(shell::ChosenFileName(target))));
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        _status->setText(Text(error.what()));
    }
}

// Copies the controller's state into the widgets. It runs on each Changed event, so it must not
// undo what the user has chosen, nor trigger the widgets' own handlers.
void AnimationPlayerPanel::Refresh() {
    if (!_controller) {
        _name->clear();
        _playPause->setEnabled(false);
        _timeline->setEnabled(false);
        RefreshTimestamps();
        return;
    }
    _refreshing = true;
    const auto& c = *_controller;
    _name->setText(Text(c.HasAnimation() ? c.Name() : std::string()));
    _playPause->setEnabled(c.HasAnimation());
    _edit->setEnabled(c.HasAnimation());
    _timeline->setEnabled(c.HasAnimation());
    _playPause->setText(Text(c.IsPlaying() ? Terms::TXT_Pause() : Terms::TXT_Play()));
    // Rounds to the nearest step. If SliderSteps were 1000, a progress of 0.2506 would show as
    // 251, which read back would be 0.251.
    _timeline->setValue(static_cast<int>(std::lround(c.Progress() * SliderSteps)));
    const auto type = c.BeginType();
    _startTime->setText(Text(animation::AnimationPlayerController::FormatTimespan(c.Start(), type)));
    _endTime->setText(Text(animation::AnimationPlayerController::FormatTimespan(c.End(), type)));
    _time->setText(Text(animation::AnimationPlayerController::FormatTimespan(c.CurrentTime(), type)));
    const auto speedsFor = type.value_or(animation::AnimationBeginType::Simple);
    // The speed list is refilled only when the begin type changes. Refilling on every refresh
    // would throw the user's chosen speed back to the start value. An animation without a begin
    // type uses the list for Simple.
    if (_speedsFor != speedsFor) {
        _speedsFor = speedsFor;
        const auto option = animation::AnimationPlayerController::GetDropdownOption(speedsFor);
        _speed->clear();
        for (const auto& entry : option.DisplayList) {
            _speed->addItem(Text(entry));
        }
        _speed->setCurrentIndex(option.StartValue);
    }
    for (auto* button : {_previous, _next, _zoomIn, _zoomOut, _reset}) {
        button->setEnabled(c.HasAnimation());
    }
    const bool wallClock = type == animation::AnimationBeginType::WallClock;
    _calendar->setVisible(wallClock);
    // Written only when the calendar's time differs from the current one. The comparison is in
    // ticks, so a current time with a part of a millisecond counts as different and is written
    // again.
    if (wallClock && FromDateTime(_calendar->dateTime()) != c.CurrentTime()) {
        _calendar->setDateTime(ToDateTime(c.CurrentTime()));
    }
    RefreshTimestamps();
    _refreshing = false;
}

// Called from Refresh both with and without a controller, so it puts back the flag's former value
// instead of clearing it: inside a refresh the handlers must stay quiet after it returns.
void AnimationPlayerPanel::RefreshTimestamps() {
    const bool wasRefreshing = std::exchange(_refreshing, true);
    std::vector<std::string> names;
    if (_controller) {
        for (const auto& stamp : _controller->Timestamps()) {
            names.push_back(stamp.Name);
        }
    }
    // The list and markers are rebuilt only when the names or their order change. A time stamp
    // that merely moved keeps its marker, which PlaceMarkers below shifts.
    if (names != _markerNames) {
        _markerNames = names;
        _timestampSelection->clear();
        // TimestampMarker declares no Q_OBJECT, so the search matches by QLabel's meta-object. The
        // strip must hold no other labels as direct children, or they would be deleted here and
        // moved in PlaceMarkers. Deleting at once, not later, keeps old markers out of the search
        // that follows.
        for (auto* marker : _slideArea->findChildren<TimestampMarker*>(Qt::FindDirectChildrenOnly)) {
            delete marker;
        }
        // Leaves room for one line of text and the marker's frame: a font height of 15 gives 21
        // pixels. Without time stamps the strip asks for no height.
        _slideArea->setMinimumHeight(names.empty() ? 0 : _slideArea->fontMetrics().height() + 6);
        for (const auto& name : names) {
            _timestampSelection->addItem(Text(name));
            auto* marker = new TimestampMarker(Text(name), _slideArea);
            marker->DoubleClicked = [this, name] {
                // Choosing it in the list goes to it, also when it is chosen already.
                const int index = _timestampSelection->findText(Text(name));
                // Setting the index already set sends no signal, so in that case the controller is
                // called directly; otherwise the list's own handler does it.
                if (_timestampSelection->currentIndex() == index && _controller) {
                    _controller->SelectTimestamp(name);
                } else {
                    _timestampSelection->setCurrentIndex(index);
                }
            };
        }
    }
    const auto selected = _controller ? _controller->SelectedTimestamp() : std::nullopt;
    // Index -1 clears the choice and lets the placeholder text show.
    _timestampSelection->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    _timestampSelection->setEnabled(!names.empty());
    // Runs even when the names are unchanged, since the times or the visible part of the timeline
    // may have changed.
    PlaceMarkers();
    _refreshing = wasRefreshing;
}

// Puts each marker over its time on the strip. It runs after a refresh of the time stamps and
// after a resize, and takes times and anchors fresh from the controller.
void AnimationPlayerPanel::PlaceMarkers() {
    if (!_controller) {
        return;
    }
    const auto& stamps = _controller->Timestamps();
    const auto markers = _slideArea->findChildren<TimestampMarker*>(Qt::FindDirectChildrenOnly);
    for (auto* marker : markers) {
        const auto name = marker->objectName().mid(static_cast<int>(std::strlen("Timestamp:"))).toStdString();
        const auto stamp = std::find_if(stamps.begin(), stamps.end(),
                                        [&name](const auto& entry) { return entry.Name == name; });
        const auto anchor = stamp == stamps.end() ? std::nullopt : _controller->Anchor(stamp->Time);
        // A marker whose time stamp is gone or has no anchor is hidden. This call also shows new
        // markers, as a child added to a visible parent starts hidden.
        marker->setVisible(anchor.has_value());
        if (anchor) {
            // The anchor is a fraction of the strip's width, and the marker is centred on it. With
            // a strip of 400 and a marker of 60, anchor 0.5 gives 200 - 30 = 170.
            const int x = static_cast<int>(std::lround(*anchor * _slideArea->width())) - marker->width() / 2;
            // Keeps the marker inside the strip: there, anchor 0.99 gives 366, which becomes 340.
            // The inner max covers a marker wider than the strip, where the upper bound would fall
            // below 0 and std::clamp would be undefined; it then sits at 0.
            marker->move(std::clamp(x, 0, std::max(0, _slideArea->width() - marker->width())), 0);
        }
    }
}

void SendAnimationToClient(const platform::RequestPath& target, std::vector<std::uint8_t> bytes,
                           QLabel* status, const QString& saved) {
    // The result may arrive after the panel is gone, so the callback holds the label in a QPointer
    // and its own copy of the text. A failure is logged even when no label is left to show it.
    shell::SendToClient(target, std::move(bytes),
                        [label = QPointer<QLabel>(status), saved](const std::optional<std::string>& failure) {
                            if (failure) {
                                core::Logger().LogError(*failure);
                            }
                            if (!label.isNull()) {
                                label->setText(failure ? Text(*failure) : saved);
                            }
                        });
}

}  // namespace qzr::tools
