#pragma once

// The animation player as a dock beside the 3D view: the animation's name, play/pause, the timeline
// slider over the visible window with its start and end times, the current time, the playback speed,
// the time stamp markers above the slider (double click goes to one) with the time stamp list and its
// previous/next buttons, zoom in, zoom out and reset of the visible window, the calendar of a wall-clock
// animation, and close. "Load animation file" in the menu opens an animation file in it; "Save animation
// file" writes the open one.

#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/access/RequestPath.h"
#include "tools/animation/AnimationPlayerController.h"
#include "tools/ui/AnimationPanelServices.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QMainWindow;
class QPushButton;
class QSlider;

namespace qzr::shell {
class CommandTable;
}

namespace qzr::tools {

namespace animation {
class AnimationPersistenceManager;
}

class AnimationPlayerPanel final : public QDockWidget {
public:
    // Its Edit button runs the menu's "Create animation" in `commands`, which outlives the panel.
    AnimationPlayerPanel(QWidget* parent, AnimationPanelServices services, shell::CommandTable& commands);
    ~AnimationPlayerPanel() override;

    // Follows the animation service of the loaded model (kept while the panel shows its animation).
    void Bind(std::shared_ptr<animation::AnimationPersistenceManager> manager);
    // The service of the loaded model, bound; false (and said in the panel) without a model.
    bool BindLoadedModel();

    // Opens the file in the player; a file that cannot be read leaves the open animation and says why.
    void LoadFile(const std::string& path);
    void SaveFile(const std::string& path);
    // A browser client's file: the upload read, or the animation sent to it.
    void LoadUpload(const platform::RequestPath& upload);
    void SendFile(const platform::RequestPath& target);

    // None until bound.
    animation::AnimationPlayerController* Controller() { return _controller.get(); }
    QLabel* NameText() const { return _name; }
    QPushButton* PlayPause() const { return _playPause; }
    QSlider* Timeline() const { return _timeline; }
    QLabel* TimeText() const { return _time; }
    QLabel* StartTimeDisplay() const { return _startTime; }
    QLabel* EndTimeDisplay() const { return _endTime; }
    QComboBox* PlaybackSpeed() const { return _speed; }
    QLabel* Status() const { return _status; }
    QPushButton* CloseButton() const { return _close; }
    // Opens the animation in the editor.
    QPushButton* EditButton() const { return _edit; }
    // The strip above the slider holding one marker ("Timestamp:<name>") per time stamp in the window.
    QWidget* TimelineSlideArea() const { return _slideArea; }
    QComboBox* TimestampSelection() const { return _timestampSelection; }
    QPushButton* PreviousTimestampButton() const { return _previous; }
    QPushButton* NextTimestampButton() const { return _next; }
    QPushButton* ZoomInButton() const { return _zoomIn; }
    QPushButton* ZoomOutButton() const { return _zoomOut; }
    QPushButton* ResetTimeScaleButton() const { return _reset; }
    // Shown for a wall-clock animation only.
    QDateTimeEdit* WallClockCalendar() const { return _calendar; }

    static constexpr int SliderSteps = 1000;

private:
    // Runs `load`, then shows the panel; a failure is shown in the panel's status and logged.
    void Open(const std::function<void()>& load);
    void Refresh();
    void RefreshTimestamps();
    void PlaceMarkers();

    std::shared_ptr<animation::AnimationPersistenceManager> _manager;
    std::unique_ptr<animation::AnimationPlayerController> _controller;
    QLabel* _name = nullptr;
    QPushButton* _playPause = nullptr;
    QSlider* _timeline = nullptr;
    QLabel* _time = nullptr;
    QLabel* _startTime = nullptr;
    QLabel* _endTime = nullptr;
    QComboBox* _speed = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _edit = nullptr;
    QWidget* _slideArea = nullptr;
    QComboBox* _timestampSelection = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
    QPushButton* _zoomIn = nullptr;
    QPushButton* _zoomOut = nullptr;
    QPushButton* _reset = nullptr;
    QDateTimeEdit* _calendar = nullptr;
    std::vector<std::string> _markerNames;
    std::optional<animation::AnimationBeginType> _speedsFor;
    bool _refreshing = false;
    AnimationPanelServices _services;
    shell::CommandTable& _commands;
};

// Adds the player to the window and the menu's animation file commands, rows of `commands`, which outlives
// the window.
AnimationPlayerPanel* InstallAnimationPlayer(QMainWindow& window,
                                             shell::CommandTable& commands);  // in ToolsUiInstaller.cpp

// Sends an animation file's `bytes` to a remote browser client as the download `target`; `status` then
// shows `saved`, or the failure (which is also logged).
void SendAnimationToClient(const platform::RequestPath& target, std::vector<std::uint8_t> bytes,
                           QLabel* status, const QString& saved);

}  // namespace qzr::tools
