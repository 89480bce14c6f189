#include "annotations/ui/CommentLabelLayer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <utility>
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentManager.h"

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/render/ViewportPixels.h"
#include "engine/ui/EngineView.h"
#include "math/types/Matrix4x4.h"
#include "model/render/RenderController.h"

namespace qzr::annotations {

using math::types::Color32;
using math::types::Matrix4x4;
using math::types::Vector2;
using math::types::Vector3;

namespace {

constexpr int kDragThreshold = 4;

QColor ToQColor(const math::types::Color& c) {
    return QColor::fromRgbF(std::clamp(c.r, 0.0F, 1.0F), std::clamp(c.g, 0.0F, 1.0F),
                            std::clamp(c.b, 0.0F, 1.0F), std::clamp(c.a, 0.0F, 1.0F));
}

using shell::ToQColor;

// Line breaks of a comment are kept as line separators, which a static text lays out; texts are plain, so
// markup characters show as they are.
QString LabelText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

bool IsLive(const CommentBehaviour* label) {
    const auto& all = CommentBehaviour::All();
    return label != nullptr && std::find(all.begin(), all.end(), label) != all.end();
}

// Each label's laid-out text, made again only when its text or size changes.
struct CachedText {
    std::string Text;
    std::int32_t FontSize = 0;
    QRgb Color = 0;
    qreal Ratio = 1.0;
    // The whole text's size, laid out in the label's font.
    QSizeF Whole;
    // The width the picture was cut to at the view's right edge, or -1 for the whole text.
    int Limit = -1;
    // The text drawn once with its white outline, as a texture of the view; every frame only places it.
    std::shared_ptr<engine::Texture2D> Picture;
    // The picture's size in device pixels.
    QSize PictureSize;
    // Where the picture was drawn last, in the layer's coordinates.
    QRectF Drawn;
};

// Each line of a text cut with an ellipsis to `width` pixels.
QString Elided(const QString& text, const QFont& font, int width) {
    const QFontMetricsF metrics(font);
    QStringList lines = text.split(QChar::LineSeparator);
    for (QString& line : lines) {
        line = metrics.elidedText(line, Qt::ElideRight, width);
    }
    return lines.join(QChar::LineSeparator);
}

// The text drawn in `colour` with a white outline, at most `limit` pixels wide unless `limit` is -1.
QImage DrawText(const QString& text, const QFont& font, const QColor& colour, qreal ratio, int limit) {
    QStaticText laidOut(limit < 0 ? text : Elided(text, font, std::max(0, limit - 2)));
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    QSizeF size(laidOut.size().width() + 2.0, laidOut.size().height() + 2.0);
    if (limit >= 0) {
        size.setWidth(std::clamp(size.width(), 1.0, static_cast<double>(std::max(1, limit))));
    }
    QImage picture((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (const QPointF& d : {QPointF(0, 1), QPointF(2, 1), QPointF(1, 0), QPointF(1, 2)}) {
        painter.drawStaticText(d, laidOut);
    }
    painter.setPen(colour);
    painter.drawStaticText(QPointF(1, 1), laidOut);
    painter.end();
    return picture;
}

// The largest side of a label's texture; a taller text is cut at the bottom (no view is that tall).
constexpr int kLargestPicture = 8192;

// A picture as a texture of the view: its colours stay multiplied by their opacity, as Qt draws them, and
// it is sampled pixel for pixel.
std::shared_ptr<engine::Texture2D> ToTexture(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int width = std::min(image.width(), kLargestPicture);
    const int height = std::min(image.height(), kLargestPicture);
    if (width < 1 || height < 1) {
        return nullptr;
    }
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        // The texture counts its rows from the bottom.
        std::memcpy(&pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)],
                    image.constScanLine(height - 1 - row), static_cast<std::size_t>(width) * sizeof(Color32));
    }
    auto texture = std::make_shared<engine::Texture2D>(width, height, std::move(pixels),
                                                       std::vector<std::vector<Color32>>{});
    texture->setFilterMode(engine::FilterMode::Point);
    texture->setWrapMode(engine::TextureWrapMode::Clamp);
    return texture;
}

struct FrameMaterials {
    // The engine's pictures and lines over everything the camera drew before.
    std::shared_ptr<engine::Material> Picture = std::make_shared<engine::Material>("UI/Overlay Picture");
    std::shared_ptr<engine::Material> Lines =
        std::make_shared<engine::Material>("Lines/Color Blended Overlay");
    // A unit square, placed and sized by each label's matrix.
    std::shared_ptr<engine::Mesh> Square = std::make_shared<engine::Mesh>("CommentLabelSquare");
};

const FrameMaterials& Materials() {
    static const FrameMaterials materials = [] {
        FrameMaterials made;
        made.Square->SetVertices({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)});
        made.Square->SetUVs(0, {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)});
        made.Square->SetColors32(std::vector<Color32>(4, Color32(255, 255, 255, 255)));
        const std::int32_t triangles[] = {0, 1, 2, 0, 2, 3};
        made.Square->SetTriangles(triangles);
        return made;
    }();
    return materials;
}

std::unordered_map<const CommentBehaviour*, CachedText>& TextCache() {
    static std::unordered_map<const CommentBehaviour*, CachedText> cache;
    return cache;
}

// The labels that went take their pictures with them.
void ForgetGoneLabels() {
    auto& cache = TextCache();
    const auto& all = CommentBehaviour::All();
    const std::unordered_set<const CommentBehaviour*> live(all.begin(), all.end());
    std::erase_if(cache, [&](const auto& entry) { return !live.contains(entry.first); });
}

}  // namespace

CommentLabelLayer::CommentLabelLayer(engine::EngineView& view, std::function<CommentManager*()> comments)
    : ViewOverlay(view, "CommentLabelLayer"),
      _comments(std::move(comments)),
      _frameDrawn(engine::Camera::onPostRender(), [this](engine::Camera& camera) { DrawInFrame(camera); }) {
    CommentBehaviour::SetTextMeasurer([](const std::string& text, std::int32_t fontSize) {
        const QFontMetrics metrics(LabelFont(fontSize));
        const QSize size = metrics.size(0, QString::fromStdString(text));
        return Vector2(static_cast<float>(size.width() + 4), static_cast<float>(size.height() + 2));
    });
}

CommentLabelLayer::~CommentLabelLayer() {
    CommentBehaviour::SetTextMeasurer({});
    TextCache().clear();
}

QFont CommentLabelLayer::LabelFont(std::int32_t fontSize) {
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(CommentBehaviour::PixelFontSize(fontSize))));
    font.setBold(true);
    return font;
}

QPointF CommentLabelLayer::ToWidget(float x, float y) const {
    return ViewOverlay::ToWidget(FromScreen(x, y));
}

QPointF CommentLabelLayer::LabelCentre(const CommentBehaviour& label) const {
    return FromScreen(label.ScreenPoint().x, label.ScreenPoint().y);
}

double CommentLabelLayer::ViewRight() const {
    return std::min(static_cast<double>(width()), ToWidget(QPointF(_view.width(), 0.0)).x());
}

std::optional<QRectF> CommentLabelLayer::LabelRect(const CommentBehaviour& label) const {
    const auto& cache = TextCache();
    const auto found = cache.find(&label);
    if (found == cache.end() || !found->second.Picture) {
        return std::nullopt;
    }
    return found->second.Drawn;
}

std::weak_ptr<engine::Texture2D> CommentLabelLayer::LabelTexture(const CommentBehaviour& label) const {
    const auto& cache = TextCache();
    const auto found = cache.find(&label);
    return found != cache.end() ? found->second.Picture : nullptr;
}

std::size_t CommentLabelLayer::LabelTextures() {
    const auto& cache = TextCache();
    return static_cast<std::size_t>(
        std::count_if(cache.begin(), cache.end(), [](const auto& entry) { return entry.second.Picture; }));
}

bool CommentLabelLayer::LabelCut(const CommentBehaviour& label) const {
    const auto& cache = TextCache();
    const auto found = cache.find(&label);
    return found != cache.end() && found->second.Limit >= 0;
}

CommentBehaviour* CommentLabelLayer::LabelAt(const QPoint& viewPoint) const {
    const Vector2 p = ToScreen(viewPoint);
    const auto& all = CommentBehaviour::All();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        CommentBehaviour* label = *it;
        const engine::Camera* camera = label->Camera();
        if (camera != nullptr && label->Visible() && label->TextEnabled() &&
            label->ScreenBounds(*camera).Contains(p)) {
            return label;
        }
    }
    return nullptr;
}

QPointF CommentLabelLayer::OriginHandleCentre(const CommentBehaviour& label) const {
    return FromScreen(label.OriginScreenPoint().x, label.OriginScreenPoint().y);
}

CommentBehaviour* CommentLabelLayer::OriginHandleAt(const QPoint& viewPoint) const {
    for (CommentBehaviour* label : CommentBehaviour::All()) {
        if (label->OriginHandleVisible() &&
            QLineF(OriginHandleCentre(*label), QPointF(viewPoint)).length() <= OriginHandleRadius + 2.0) {
            return label;
        }
    }
    return nullptr;
}

std::uint64_t CommentLabelLayer::DrawingsRevision() const {
    CommentManager* manager = Comments();
    return manager != nullptr && manager->MarkupController() != nullptr
               ? manager->MarkupController()->Revision()
               : 0;
}

bool CommentLabelLayer::HasOwnContent() const {
    const auto& all = CommentBehaviour::All();
    if (std::any_of(all.begin(), all.end(),
                    [](const CommentBehaviour* l) { return l->OriginHandleVisible(); })) {
        return true;
    }
    CommentManager* manager = Comments();
    return manager != nullptr && manager->MarkupController() != nullptr &&
           !manager->MarkupController()->ShownCommands().empty();
}

void CommentLabelLayer::FollowFrame() {
    // The labels are drawn in every frame the main camera renders, and shown with the next picture of the
    // model, so that labels and model always show the same camera. A change of the labels that the shown
    // picture does not have yet asks for a new picture (while the camera moves, one is asked for anyway).
    if (_view.framesPresented() != _seenPresents) {
        _seenPresents = _view.framesPresented();
        _shownRevision = _drawnRevision;
    }
    if (CommentBehaviour::Revision() != _shownRevision && engine::Camera::main() != nullptr &&
        _view.isShownOnScreen()) {
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Responsive);
    }
    const std::uint64_t drawings = DrawingsRevision();
    if (CommentBehaviour::Revision() == _paintedRevision && drawings == _paintedDrawings) {
        return;
    }
    // The layer paints only while it has something of its own to show, or to take away.
    if (_paintedOwnContent || HasOwnContent()) {
        _paintedDrawings = drawings;
        update();
    } else {
        _paintedRevision = CommentBehaviour::Revision();
        _paintedDrawings = drawings;
    }
}

void CommentLabelLayer::DrawLeaderLines(const engine::Camera& camera, const Matrix4x4& toClip) {
    const double ratio = _view.devicePixelRatioF();
    const auto half = static_cast<float>(ratio);
    const Color32 colour(CommentBehaviour::LineColor);
    std::vector<Vector3> corners;
    std::vector<Color32> colours;
    std::vector<std::int32_t> triangles;
    const math::types::Rect viewport = camera.pixelRect();
    for (const CommentBehaviour* label : CommentBehaviour::All()) {
        if (!label->Visible() || !label->LineVisible() || label->ScreenPoint().z <= 0.0F ||
            label->OriginScreenPoint().z <= 0.0F) {
            continue;
        }
        const Vector2 a(label->OriginScreenPoint().x - viewport.x, label->OriginScreenPoint().y - viewport.y);
        const Vector2 b(label->ScreenPoint().x - viewport.x, label->ScreenPoint().y - viewport.y);
        Vector2 along = b - a;
        const float length = along.magnitude();
        if (length < 1e-3F) {
            continue;
        }
        along = along * (1.0F / length);
        // A line as wide as the layer's 2-pixel pen: a quad one device pixel to either side.
        const Vector2 side(-along.y * half, along.x * half);
        const auto first = static_cast<std::int32_t>(corners.size());
        for (const Vector2& p : {a + side, a - side, b - side, b + side}) {
            corners.emplace_back(p.x, p.y, 0.0F);
            colours.push_back(colour);
        }
        for (const std::int32_t i : {0, 1, 2, 0, 2, 3}) {
            triangles.push_back(first + i);
        }
    }
    if (triangles.empty()) {
        return;
    }
    if (!_leaderLines) {
        _leaderLines = std::make_shared<engine::Mesh>("CommentLeaderLines");
    }
    _leaderLines->Clear();
    _leaderLines->SetVertices(std::move(corners));
    _leaderLines->SetColors32(std::move(colours));
    _leaderLines->SetTriangles(triangles);
    if (Materials().Lines->SetPass(0)) {
        engine::Graphics::DrawMeshNow(*_leaderLines, toClip);
    }
}

void CommentLabelLayer::DrawInFrame(engine::Camera& camera) {
    if (&camera != engine::Camera::main()) {
        return;
    }
    const math::types::Rect viewport = camera.pixelRect();
    if (viewport.width < 1.0F || viewport.height < 1.0F) {
        return;
    }
    _drawnRevision = CommentBehaviour::Revision();
    ForgetGoneLabels();
    const auto& all = CommentBehaviour::All();
    const engine::ViewportPixels pixels(viewport);
    const Matrix4x4& toClip = pixels.ToClip;
    // Leader lines under every text.
    DrawLeaderLines(camera, toClip);
    auto& cache = TextCache();
    const FrameMaterials& materials = Materials();
    const double viewRatio = _view.devicePixelRatioF();
    const QPointF viewOrigin = ViewOverlay::ToWidget(QPointF(0.0, 0.0));
    for (const CommentBehaviour* label : all) {
        if (!label->Visible() || !label->TextEnabled()) {
            continue;
        }
        CachedText& cached = cache[label];
        const QColor colour = ToQColor(label->TextColor());
        const qreal ratio = devicePixelRatioF();
        const QFont font = LabelFont(label->FontSize());
        if (!cached.Picture || cached.Text != label->Text() || cached.FontSize != label->FontSize() ||
            cached.Color != colour.rgba() || cached.Ratio != ratio) {
            cached.Text = label->Text();
            cached.FontSize = label->FontSize();
            cached.Color = colour.rgba();
            cached.Ratio = ratio;
            QStaticText whole(LabelText(cached.Text));
            whole.setTextFormat(Qt::PlainText);
            whole.prepare(QTransform(), font);
            cached.Whole = QSizeF(whole.size().width() + 2.0, whole.size().height() + 2.0);
            cached.Picture.reset();
        }
        const Vector2 size = label->PreferredSize();
        const QPointF centre = ToWidget(label->ScreenPoint().x, label->ScreenPoint().y);
        const QRectF box(centre.x() - size.x / 2.0 / viewRatio, centre.y() - size.y / 2.0 / viewRatio,
                         size.x / viewRatio, size.y / viewRatio);
        double x = box.left() + 1.0;
        if (label->Alignment() == CommentBehaviour::TextAlignment::Center) {
            x = box.center().x() - cached.Whole.width() / 2.0;
        } else if (label->Alignment() == CommentBehaviour::TextAlignment::Right) {
            x = box.right() - 1.0 - cached.Whole.width();
        }
        // A label that would run past the view's right edge is cut there with an ellipsis; its whole text
        // shows as the tooltip.
        const double room = ViewRight() - x;
        const int limit = cached.Whole.width() > room ? std::max(0, static_cast<int>(std::floor(room))) : -1;
        if (!cached.Picture || limit != cached.Limit) {
            cached.Limit = limit;
            // The picture of before goes with its texture.
            const QImage picture = DrawText(LabelText(cached.Text), font, colour, ratio, limit);
            cached.Picture = ToTexture(picture);
            cached.PictureSize =
                cached.Picture ? QSize(cached.Picture->width(), cached.Picture->height()) : QSize();
        }
        if (!cached.Picture) {
            continue;
        }
        cached.Drawn = QRectF(QPointF(x, box.top()), QSizeF(cached.PictureSize) / ratio);
        // Placed on whole device pixels of the view as Qt places a picture (halves rounded up), y up, so
        // that the picture is copied pixel for pixel.
        const QPointF topLeft = (cached.Drawn.topLeft() - viewOrigin) * viewRatio;
        const double left = std::floor(topLeft.x() + 0.5) - viewport.x;
        const double top = static_cast<double>(std::lround(_view.height() * viewRatio)) -
                           std::floor(topLeft.y() + 0.5) - viewport.y;
        const auto pictureWidth = static_cast<float>(cached.PictureSize.width());
        const auto pictureHeight = static_cast<float>(cached.PictureSize.height());
        materials.Picture->setMainTexture(cached.Picture);
        if (materials.Picture->SetPass(0)) {
            engine::Graphics::DrawMeshNow(
                *materials.Square,
                toClip *
                    Matrix4x4::Translate(
                        Vector3(static_cast<float>(left), static_cast<float>(top) - pictureHeight, 0.0F)) *
                    Matrix4x4::Scale(Vector3(pictureWidth, pictureHeight, 1.0F)));
        }
    }
    // The material lets go of the last picture, which may go with its label.
    materials.Picture->setMainTexture(nullptr);
}

void CommentLabelLayer::paintEvent(QPaintEvent*) {
    _paintedRevision = CommentBehaviour::Revision();
    ++_paints;
    _paintedOwnContent = false;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The origin handle of the selected label, on its leader line's start.
    for (const CommentBehaviour* label : CommentBehaviour::All()) {
        if (!label->OriginHandleVisible()) {
            continue;
        }
        const QPointF centre = ToWidget(label->OriginScreenPoint().x, label->OriginScreenPoint().y);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Qt::white, 2.0));
        painter.setBrush(ToQColor(CommentManager::CommentHighlightColor()));
        painter.drawEllipse(centre, OriginHandleRadius, OriginHandleRadius);
        painter.restore();
        _paintedOwnContent = true;
    }
    // The drawings of the active comment, seen from where the camera stands.
    CommentManager* manager = Comments();
    const engine::Camera* camera =
        CommentBehaviour::ViewCamera(manager != nullptr ? manager->MainCamera() : nullptr);
    const auto tab = model::render::RenderController::CurrentTab();
    if (manager == nullptr || manager->MarkupController() == nullptr || camera == nullptr ||
        (tab != model::render::RenderController::RootTab &&
         tab != model::render::RenderController::SketchTab)) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const Vector3 eye = camera->transform().position();
    for (const auto& command : manager->MarkupController()->ShownCommands()) {
        _paintedOwnContent = true;
        QPainterPath path;
        const auto outline = command->OutlineColor();
        const std::vector<Vector3> points = command->GenerateDrawLine(eye, 10.0F);
        bool first = true;
        for (const Vector3& point : points) {
            const Vector3 s = camera->WorldToScreenPoint(point);
            const QPointF w = ToWidget(s.x, s.y);
            first ? path.moveTo(w) : path.lineTo(w);
            first = false;
        }
        if (outline) {
            painter.strokePath(path, QPen(ToQColor(*outline), command->LineWidth() * 2.0, Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));
        }
        painter.strokePath(path, QPen(ToQColor(command->LineColor()), command->LineWidth(), Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
    }
}

void CommentLabelLayer::SetHovered(CommentBehaviour* label) {
    if (label == _hovered) {
        return;
    }
    if (IsLive(_hovered)) {
        _hovered->OnPointerExit();
    }
    _hovered = label;
    if (_hovered != nullptr) {
        _hovered->OnPointerEnter();
    }
}

void CommentLabelLayer::ShowWholeText(const QPoint& globalPoint) {
    if (_hovered != nullptr && LabelCut(*_hovered)) {
        // Plain text: markup characters of a comment show as they are.
        const QString text = LabelText(_hovered->Text()).replace(QChar::LineSeparator, QLatin1Char('\n'));
        const QString tip =
            QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
        QToolTip::showText(globalPoint, tip, &_view);
        _showsTip = true;
    } else if (_showsTip) {
        QToolTip::hideText();
        _showsTip = false;
    }
}

bool CommentLabelLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &_view) {
        return false;
    }
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        if (type == QEvent::Leave) {
            SetHovered(nullptr);
            ShowWholeText({});
        }
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    CommentManager* manager = Comments();
    Comments::Markup::MarkupController* markup = manager != nullptr ? manager->MarkupController() : nullptr;
    if (!IsLive(_pressed)) {
        _pressed = nullptr;
        _dragging = false;
    }
    if (!IsLive(_hovered)) {
        _hovered = nullptr;
    }
    if (!IsLive(_originDrag)) {
        _originDrag = nullptr;
    }
    switch (type) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            if (markup != nullptr && markup->DrawMode() != Comments::Markup::MarkupMode::None) {
                _drawing = true;
                markup->HandleBeginDrag(0, ToScreen(point));
                return true;
            }
            if (CommentBehaviour* handle = OriginHandleAt(point)) {
                _originDrag = handle;
                handle->OnBeginOriginDrag(ToScreen(point));
                return true;
            }
            if (CommentBehaviour* label = LabelAt(point)) {
                _pressed = label;
                _pressPoint = point;
                _dragging = false;
                return true;
            }
            return false;
        case QEvent::MouseMove:
            if (_drawing && markup != nullptr) {
                markup->HandleDrag(0, ToScreen(point));
                return true;
            }
            if (_originDrag != nullptr) {
                _originDrag->OnOriginDrag(ToScreen(point));
                return true;
            }
            if (_pressed != nullptr) {
                if (!_dragging && (point - _pressPoint).manhattanLength() > kDragThreshold) {
                    _dragging = true;
                    _pressed->OnBeginDrag(ToScreen(_pressPoint));
                }
                if (_dragging) {
                    _pressed->OnDrag(ToScreen(point));
                }
                return true;
            }
            if (mouse->buttons() == Qt::NoButton) {
                SetHovered(LabelAt(point));
                ShowWholeText(mouse->globalPosition().toPoint());
            }
            return false;
        case QEvent::MouseButtonRelease:
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            if (_drawing) {
                _drawing = false;
                if (markup != nullptr) {
                    markup->HandleEndDrag(0, ToScreen(point));
                }
                return true;
            }
            if (_originDrag != nullptr) {
                _originDrag = nullptr;
                return true;
            }
            if (_pressed != nullptr) {
                if (interaction::Selection* selection = manager != nullptr ? manager->Selection() : nullptr;
                    !_dragging && selection != nullptr) {
                    selection->SetSelection(_pressed, interaction::SelectOperation::Exclusive);
                }
                _pressed = nullptr;
                _dragging = false;
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace qzr::annotations
