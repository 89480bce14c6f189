#pragma once

// One picture or one video clip in a window over the program; several may be open at once. The picture
// or clip stays the caller's; `onClose` runs when the window closes. While a clip plays the 3D view keeps
// drawing, so that the clip's frames reach the screen. Help elements put such media on controls: while the
// help mode (GUI state HelpMode) is on they are highlighted, and a click on one opens its media and ends
// the help mode.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/messages/Lifetime.h"

class QLabel;
class QMediaPlayer;
class QVideoSink;
class QHBoxLayout;

namespace qzr::shell {

class MediaPlayerDialog final : public QDialog {
    Q_OBJECT
public:
    // The content's padding on tablets and desktops; none on a smartphone.
    static constexpr int Padding = 12;

    static MediaPlayerDialog* ShowImage(QWidget* parent, const QImage& picture,
                                        std::function<void()> onClose);
    // Plays the clip (a file) at once.
    static MediaPlayerDialog* ShowVideoClip(QWidget* parent, const QString& clip,
                                            std::function<void()> onClose);

    // Width over height of what is shown.
    double AspectRatio() const { return _aspectRatio; }
    QMediaPlayer* Player() const { return _player; }
    // The frames of the clip that reached the window.
    std::int64_t FramesShown() const { return _framesShown; }
    int ContentPadding() const;

protected:
    void done(int result) override;

private:
    explicit MediaPlayerDialog(QWidget* parent);
    void SetPadding();

    QHBoxLayout* _background = nullptr;
    QLabel* _picture = nullptr;
    QMediaPlayer* _player = nullptr;
    QVideoSink* _sink = nullptr;
    std::function<void()> _onClose;
    double _aspectRatio = 1.0;
    std::int64_t _framesShown = 0;
    QTimer _keepDrawing;
};

// A control's help: its picture or clip, opened by a click while the help mode is on.
class HelpMedia final : public QObject {
    Q_OBJECT
public:
    enum class HelpMediaType { Video = 0, Image = 1 };
    static constexpr float HelpModeColor[4] = {0.14F, 0.14F, 0.5F, 0.8F};

    // Attached to `control` (which owns it); `clip` is a video file for Video. `background` (the control
    // itself when none) is highlighted in help mode, and `toggleBackground` as well when given (a
    // toggle's separate indicator).
    HelpMedia(QWidget* control, HelpMediaType type, QImage image, QString clip, QWidget* background = nullptr,
              QWidget* toggleBackground = nullptr);
    ~HelpMedia() override;

    HelpMediaType Type;
    QImage HelpImage;
    QString Video;

    bool Active() const { return _active; }
    void OnModeChange(bool active);
    void OpenDialog();
    // The dialog the last click opened, while it is open.
    MediaPlayerDialog* OpenedDialog() const { return _opened.data(); }
    QWidget* BackgroundImage() const { return _background.data(); }
    QWidget* ToggleBackground() const { return _toggleBackground.data(); }

signals:
    void OnHelpModeEnabled();
    void OnHelpModeDisabled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _control;
    QPointer<QWidget> _background;
    QPointer<QWidget> _toggleBackground;
    QString _originalStyle;
    QString _toggleOriginalStyle;
    bool _active = false;
    QPointer<MediaPlayerDialog> _opened;
    std::uint64_t _token = 0;
    core::Lifetime _lifetime;
};

// The help clips of the program, written once per run as Motion-JPEG AVI files into the cache folder: the
// path of the one named `name` ("Measure"), or empty when it cannot be written.
QString HelpClip(const QString& name);
// Writes the pictures (all of one size) as a Motion-JPEG AVI file at `framesPerSecond`; false on a failure.
bool WriteMotionJpegAvi(const QString& path, const std::vector<QImage>& frames, int framesPerSecond);

}  // namespace qzr::shell
