/*
 * Shows help pictures and clips in a dialog, opens them from controls while the help mode is on,
 * and produces the measuring clip itself. HelpMedia watches a control through an event filter and
 * follows the GUI state HelpMode; a click in that mode opens a MediaPlayerDialog and then ends the
 * mode. HelpClip draws the frames, has them packed into a Motion JPEG AVI file in the cache folder
 * and returns its path, which the dialog can play like any local file.
 */
#include "shell/ui/MediaPlayerDialog.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoSink>

#include <map>

#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/state/GuiStateHandler.h"
#include "model/render/SuspendRendering.h"

namespace qzr::shell {

// --- MediaPlayerDialog ------------------------------------------------------------------------------------

MediaPlayerDialog::MediaPlayerDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("MediaPlayerDialog");
    // The dialog deletes itself when it closes, so a pointer returned by ShowImage or
    // ShowVideoClip must not be used after that without a guard.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _background = new QHBoxLayout();
    _background->setContentsMargins(Padding, Padding, Padding, Padding);
    layout->addLayout(_background, 1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("CloseMedia");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // While a clip plays the 3D view keeps drawing, so that its frames reach the screen.
    _keepDrawing.setInterval(1000);
    // The timer is started by ShowVideoClip alone. The check of the playback state lets the view
    // rest again once the clip has ended, even if the dialog stays open.
    connect(&_keepDrawing, &QTimer::timeout, this, [this] {
        if (_player != nullptr && _player->playbackState() == QMediaPlayer::PlayingState) {
            model::render::SuspendRendering::ForceRunning();
        }
    });
}

// Drops the margins on a smartphone, where the content gets the whole width; elsewhere the margins
// from the constructor stay.
void MediaPlayerDialog::SetPadding() {
    if (core::DeviceSpecificSettingsController::IsSmartphone()) {
        _background->setContentsMargins(0, 0, 0, 0);
    }
}

int MediaPlayerDialog::ContentPadding() const {
    // The left margin can speak for the four sides because they are always set to the same value.
    return _background->contentsMargins().left();
}

MediaPlayerDialog* MediaPlayerDialog::ShowImage(QWidget* parent, const QImage& picture,
                                                std::function<void()> onClose) {
    auto* dialog = new MediaPlayerDialog(parent);
    // The cast makes this a floating-point division: 320 by 180 gives about 1.78, where integers
    // would give 1. A picture without height counts as square, which avoids a division by zero.
    dialog->_aspectRatio =
        picture.height() > 0 ? static_cast<double>(picture.width()) / picture.height() : 1.0;
    dialog->_picture = new QLabel(dialog);
    dialog->_picture->setObjectName("MediaPicture");
    dialog->_picture->setAlignment(Qt::AlignCenter);
    dialog->_picture->setPixmap(QPixmap::fromImage(picture));
    dialog->_background->addWidget(dialog->_picture);
    dialog->_onClose = std::move(onClose);
    dialog->SetPadding();
    dialog->show();
    return dialog;
}

MediaPlayerDialog* MediaPlayerDialog::ShowVideoClip(QWidget* parent, const QString& clip,
                                                    std::function<void()> onClose) {
    auto* dialog = new MediaPlayerDialog(parent);
    // The frames are drawn by the dialog itself, so that they show on any display (also without OpenGL).
    dialog->_picture = new QLabel(dialog);
    dialog->_picture->setObjectName("MediaVideo");
    dialog->_picture->setMinimumSize(320, 180);
    dialog->_picture->setAlignment(Qt::AlignCenter);
    dialog->_background->addWidget(dialog->_picture);
    // The sink and the player are children of the dialog and go away with it.
    dialog->_sink = new QVideoSink(dialog);
    dialog->_player = new QMediaPlayer(dialog);
    dialog->_player->setVideoSink(dialog->_sink);
    connect(dialog->_sink, &QVideoSink::videoFrameChanged, dialog, [dialog](const QVideoFrame& frame) {
        const QImage image = frame.toImage();
        // A frame that cannot be converted is skipped. The last good picture stays on screen, and
        // the division by the height below never meets an empty image.
        if (image.isNull()) {
            return;
        }
        ++dialog->_framesShown;
        dialog->_aspectRatio = static_cast<double>(image.width()) / image.height();
        dialog->_picture->setPixmap(QPixmap::fromImage(image));
    });
    // The clip's name is captured by value, because the error can be reported after ShowVideoClip
    // has returned.
    connect(dialog->_player, &QMediaPlayer::errorOccurred, dialog,
            [clip](QMediaPlayer::Error, const QString& message) {
                core::Logger().LogError("The clip " + clip.toStdString() +
                                        " cannot be played: " + message.toStdString());
            });
    dialog->_onClose = std::move(onClose);
    dialog->SetPadding();
    dialog->show();
    // The source is set after the sink and both handlers are connected, so that neither an early
    // frame nor an error on opening is missed.
    dialog->_player->setSource(QUrl::fromLocalFile(clip));
    dialog->_player->play();
    dialog->_keepDrawing.start();
    model::render::SuspendRendering::ForceRunning();
    return dialog;
}

// Closing through accept or reject ends here, so this is the one place where playback stops and
// the caller is told.
void MediaPlayerDialog::done(int result) {
    _keepDrawing.stop();
    if (_player != nullptr) {
        _player->stop();
    }
    // The callback is taken out of the member before it runs. If it closes the dialog again, the
    // nested call finds nothing to run, so the callback runs at most once. It comes before
    // QDialog::done, while the dialog is still open.
    if (auto onClose = std::move(_onClose)) {
        _onClose = {};
        onClose();
    }
    QDialog::done(result);
}

// --- HelpMedia --------------------------------------------------------------------------------------------

HelpMedia::HelpMedia(QWidget* control, HelpMediaType type, QImage image, QString clip, QWidget* background,
                     QWidget* toggleBackground)
    : QObject(control),
      Type(type),
      HelpImage(std::move(image)),
      Video(std::move(clip)),
      _control(control),
      _background(background != nullptr ? background : control),
      _toggleBackground(toggleBackground) {
    setObjectName("HelpMedia");
    // The styles are saved before the first highlight and put back whenever the mode ends. A style
    // given to these widgets later is overwritten at the next mode change, so set it before making
    // the HelpMedia.
    _originalStyle = _background->styleSheet();
    if (_toggleBackground != nullptr) {
        _toggleOriginalStyle = _toggleBackground->styleSheet();
    }
    control->installEventFilter(this);
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::HelpMode) {
                OnModeChange(args.GetNewValue<bool>());
            }
        },
        _lifetime.Token());
    // Takes over the mode already in force, since the subscription reports only later changes.
    OnModeChange(core::GuiStateHandler::Is(core::ConfigKey::HelpMode));
}

HelpMedia::~HelpMedia() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
    _lifetime.End();
}

void HelpMedia::OnModeChange(bool active) {
    _active = active;
    const QColor colour =
        QColor::fromRgbF(HelpModeColor[0], HelpModeColor[1], HelpModeColor[2], HelpModeColor[3]);
    // The colour's parts are fractions from 0 to 1, while the style sheet takes whole numbers, so
    // 1.0 is written as 255.
    const QString highlight = QString("\nbackground-color: rgba(%1, %2, %3, %4);")
                                  .arg(colour.red())
                                  .arg(colour.green())
                                  .arg(colour.blue())
                                  .arg(colour.alpha());
    for (const auto& [widget, original] :
         {std::pair{_background.data(), &_originalStyle}, {_toggleBackground.data(), &_toggleOriginalStyle}}) {
        if (widget != nullptr) {
            // The highlight is added to the saved style and not to the current one, so repeated
            // switching on does not pile up copies of it.
            widget->setStyleSheet(active ? *original + highlight : *original);
        }
    }
    if (active) {
        emit OnHelpModeEnabled();
    } else {
        emit OnHelpModeDisabled();
    }
}

void HelpMedia::OpenDialog() {
    // The dialog's parent is the control's window; if the control is gone, the dialog opens
    // without a parent.
    QWidget* parent = _control != nullptr ? _control->window() : nullptr;
    if (Type == HelpMediaType::Image) {
        _opened = MediaPlayerDialog::ShowImage(parent, HelpImage, {});
    } else {
        _opened = MediaPlayerDialog::ShowVideoClip(parent, Video, {});
    }
}

bool HelpMedia::eventFilter(QObject* watched, QEvent* event) {
    // Outside the help mode events pass through untouched and the control works as usual.
    if (!_active || watched != _control) {
        return false;
    }
    switch (event->type()) {
        // Press and double click are swallowed, so that the control does not carry out its own
        // action while help is asked for.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            // The dialog is shown without blocking, so the mode is switched off right after it
            // opens. The change of HelpMode then reaches OnModeChange through the subscription,
            // which removes the highlight. The release is swallowed as well, because the control
            // never saw the press.
            OpenDialog();
            if (auto* store = core::GuiStateHandler::Instance()) {
                store->Set(core::ConfigKey::HelpMode, false);
            }
            return true;
        default:
            return false;
    }
}

// --- Help clips -------------------------------------------------------------------------------------------

namespace {

// Writes the lowest byte first, as RIFF files require, whatever the byte order of the machine:
// 1000000, which is 0x000F4240, becomes 40 42 0F 00.
void Put32(QByteArray& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}
void Put16(QByteArray& bytes, std::uint16_t value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>(value >> 8));
}
// Reads exactly four characters and no terminator, so a tag must have at least four; "AVI " needs
// its trailing space.
void PutTag(QByteArray& bytes, const char* tag) {
    bytes.append(tag, 4);
}
// A chunk: tag, size, data, padded to an even length.
QByteArray Chunk(const char* tag, const QByteArray& data) {
    QByteArray chunk;
    PutTag(chunk, tag);
    // The size leaves out the padding byte. Five bytes of data are stored with the size 5, yet the
    // chunk takes 14 bytes: 8 for tag and size, 5 of data and 1 of padding.
    Put32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(data);
    if (data.size() % 2 != 0) {
        chunk.append('\0');
    }
    return chunk;
}
// A list is a chunk whose data starts with its type, so the stored size is four more than the
// length of `data`.
QByteArray List(const char* type, const QByteArray& data) {
    QByteArray content;
    PutTag(content, type);
    content.append(data);
    return Chunk("LIST", content);
}

// The measuring help: a segment drawn from one point to another with its length growing beside it.
std::vector<QImage> MeasureClip() {
    std::vector<QImage> frames;
    constexpr int kFrames = 36;
    for (int i = 0; i < kFrames; ++i) {
        QImage frame(320, 180, QImage::Format_RGB32);
        frame.fill(QColor(232, 236, 240));
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(40, 110, 240, 40), QColor(150, 160, 170));
        // Dividing by kFrames - 1 makes the last frame reach exactly 1. Frame 0 shows "0.000 m",
        // frame 7 has t = 0.2 with b at (100, 92) and "0.400 m", and frame 35 ends at (260, 60)
        // with "2.000 m".
        const double t = static_cast<double>(i) / (kFrames - 1);
        const QPointF a(60, 100);
        const QPointF b(60 + 200 * t, 100 - 40 * t);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(a, b);
        painter.setBrush(QColor(30, 120, 220));
        painter.drawEllipse(a, 6, 6);
        painter.drawEllipse(b, 6, 6);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(150, 40), QString("%1 m").arg(2.0 * t, 0, 'f', 3));
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

// Encodes the frames first and opens the file last, so a bad argument, a frame of another size or
// a failed encoding returns false without touching a file already at `path`.
bool WriteMotionJpegAvi(const QString& path, const std::vector<QImage>& frames, int framesPerSecond) {
    if (frames.empty() || framesPerSecond <= 0) {
        return false;
    }
    const int width = frames.front().width();
    const int height = frames.front().height();
    std::vector<QByteArray> pictures;
    std::uint32_t largest = 0;
    for (const QImage& frame : frames) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // The header states one width and height for the whole stream, so a frame that differs
        // from the first cannot be stored.
        if (frame.size() != frames.front().size() || !frame.save(&buffer, "JPEG", 85)) {
            return false;
        }
        largest = std::max(largest, static_cast<std::uint32_t>(jpeg.size()));
        pictures.push_back(std::move(jpeg));
    }
    const auto count = static_cast<std::uint32_t>(pictures.size());
    QByteArray avih;
    // The time per frame in microseconds, rounded down: 12 frames a second give 83333. The check
    // at the start rules out a division by zero.
    Put32(avih, 1000000 / static_cast<std::uint32_t>(framesPerSecond));
    Put32(avih, largest * static_cast<std::uint32_t>(framesPerSecond));
    Put32(avih, 0);
    Put32(avih, 0x10);  // has an index
    Put32(avih, count);
    Put32(avih, 0);
    Put32(avih, 1);
    Put32(avih, largest);
    Put32(avih, static_cast<std::uint32_t>(width));
    Put32(avih, static_cast<std::uint32_t>(height));
    for (int i = 0; i < 4; ++i) {
        Put32(avih, 0);
    }
    QByteArray strh;
    PutTag(strh, "vids");
    PutTag(strh, "MJPG");
    Put32(strh, 0);
    Put16(strh, 0);
    Put16(strh, 0);
    Put32(strh, 0);
    // The rate is a fraction, the next value divided by this one, so 12 over 1 means 12 frames a
    // second.
    Put32(strh, 1);
    Put32(strh, static_cast<std::uint32_t>(framesPerSecond));
    Put32(strh, 0);
    Put32(strh, count);
    Put32(strh, largest);
    Put32(strh, 0xFFFFFFFF);
    Put32(strh, 0);
    Put16(strh, 0);
    Put16(strh, 0);
    Put16(strh, static_cast<std::uint16_t>(width));
    Put16(strh, static_cast<std::uint16_t>(height));
    QByteArray strf;
    // The block's own length in bytes, counting this field: the values written to strf add up to
    // 40, so a field added here changes this number too.
    Put32(strf, 40);
    Put32(strf, static_cast<std::uint32_t>(width));
    Put32(strf, static_cast<std::uint32_t>(height));
    Put16(strf, 1);
    Put16(strf, 24);
    PutTag(strf, "MJPG");
    Put32(strf, static_cast<std::uint32_t>(width * height * 3));
    for (int i = 0; i < 4; ++i) {
        Put32(strf, 0);
    }
    // The nesting matters to players: the stream's list sits inside the header list, after the
    // main header, and strh comes before the strf it explains.
    const QByteArray header =
        List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));
    QByteArray movi;
    QByteArray index;
    for (const QByteArray& picture : pictures) {
        // Offsets count from the list type "movi".
        PutTag(index, "00dc");
        Put32(index, 0x10);  // key frame
        // `movi` does not yet hold this picture, so its size is where the chunk will start, and
        // the 4 stands for the type "movi". The first offset is 4; if that picture has 1001 bytes,
        // its chunk takes 8 + 1001 + 1, and the second offset is 1014. The index entry must
        // therefore be written before the picture is appended.
        Put32(index, static_cast<std::uint32_t>(4 + movi.size()));
        Put32(index, static_cast<std::uint32_t>(picture.size()));
        movi.append(Chunk("00dc", picture));
    }
    QByteArray riff;
    PutTag(riff, "AVI ");
    riff.append(header);
    riff.append(List("movi", movi));
    riff.append(Chunk("idx1", index));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        core::Logger().LogError("The help clip " + path.toStdString() +
                                " cannot be written: " + file.errorString().toStdString());
        return false;
    }
    const QByteArray whole = Chunk("RIFF", riff);
    const bool written = file.write(whole) == whole.size();
    file.close();
    // Writing is buffered, so a full disk may show only when close flushes the rest. That is why
    // the error is checked after closing and not just the count of bytes.
    return written && file.error() == QFileDevice::NoError;
}

QString HelpClip(const QString& name) {
    // Remembers the clips written in this run, so a clip is drawn and encoded once and later calls
    // return its path at once.
    static std::map<QString, QString> written;
    if (const auto found = written.find(name); found != written.end()) {
        return found->second;
    }
    // "Measure" is the one clip that can be made; any other name gives an empty path.
    if (name != "Measure") {
        return {};
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    // The cache folder may not exist yet, and opening the file does not create it.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath("Help" + name + ".avi");
    // 36 frames at 12 a second make a clip of three seconds. A failed write is not remembered, so
    // the next call tries again.
    if (!WriteMotionJpegAvi(path, MeasureClip(), 12)) {
        return {};
    }
    written[name] = path;
    return path;
}

}  // namespace qzr::shell
