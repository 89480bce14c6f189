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
#include "annotations/ui/CommentLabelAtlas.h"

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
    // Whether the text was drawn into a picture since it last changed.
    bool Made = false;
    // The picture's size in device pixels.
    QSize PictureSize;
    // The part of the picture that shows (see VisiblePart), drawn once; every frame only places it. Null
    // when nothing of the picture shows.
    QImage Picture;
    // Where that part begins in the picture, in device pixels.
    QPoint Inset;
    // Where the picture lies in the atlas of the label pictures.
    std::size_t Slot = 0;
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

// The largest side of a label's picture; a taller text is cut at the bottom (no view is that tall).
constexpr int kLargestPicture = CommentLabelAtlas::LargestSide;

// The part of a picture that shows (the box of its pixels that are not wholly transparent) as the atlas
// takes it, its colours multiplied by their opacity as Qt draws them; `inset` is where the part begins in
// the picture. Null when nothing shows. A wholly transparent pixel leaves what lies under it as it is, so
// drawing only this part gives the same picture with fewer pixels to blend.
QImage VisiblePart(const QImage& picture, QPoint& inset) {
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int width = std::min(image.width(), kLargestPicture);
    const int height = std::min(image.height(), kLargestPicture);
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (row[4 * x + 3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    inset = QPoint(std::max(0, left), std::max(0, top));
    if (right < 0) {
        return {};
    }
    return image.copy(left, top, right - left + 1, bottom - top + 1);
}

struct FrameMaterials {
    // The engine's pictures and lines over everything the camera drew before.
    std::shared_ptr<engine::Material> Picture = std::make_shared<engine::Material>("UI/Overlay Picture");
    std::shared_ptr<engine::Material> Lines =
        std::make_shared<engine::Material>("Lines/Color Blended Overlay");
    // Lines of full opacity give the same pixels unblended, which the rasteriser draws much faster.
    std::shared_ptr<engine::Material> OpaqueLines = std::make_shared<engine::Material>("Lines/Color Overlay");
};

const FrameMaterials& Materials() {
    static const FrameMaterials materials;
    return materials;
}

// Every label's picture, and the atlas of them, packed again when a picture changed or went.
struct LabelPictures {
    std::unordered_map<const CommentBehaviour*, CachedText> Cache;
    CommentLabelAtlas Atlas;
    bool Packed = false;
    // The live labels when gone ones were last looked for.
    std::vector<CommentBehaviour*> Labels;
};

LabelPictures& Pictures() {
    static LabelPictures pictures;
    return pictures;
}

std::unordered_map<const CommentBehaviour*, CachedText>& TextCache() {
    return Pictures().Cache;
}

// The labels that went take their pictures with them.
void ForgetGoneLabels() {
    LabelPictures& pictures = Pictures();
    const auto& all = CommentBehaviour::All();
    // No label went while the labels are the ones of the last look.
    if (all == pictures.Labels) {
        return;
    }
    pictures.Labels = all;
    auto& cache = pictures.Cache;
    const std::unordered_set<const CommentBehaviour*> live(all.begin(), all.end());
    bool pictureWent = false;
    std::erase_if(cache, [&](const auto& entry) {
        const bool gone = !live.contains(entry.first);
        pictureWent = pictureWent || (gone && !entry.second.Picture.isNull());
        return gone;
    });
    if (pictureWent) {
        Pictures().Packed = false;
    }
}

// The pictures of the live labels packed again, in the labels' order (so that a label's place comes after
// those of the labels drawn before it); the pages of before go.
void PackPictures() {
    LabelPictures& pictures = Pictures();
    std::vector<const QImage*> images;
    std::vector<CachedText*> owners;
    for (const CommentBehaviour* label : CommentBehaviour::All()) {
        const auto found = pictures.Cache.find(label);
        if (found != pictures.Cache.end() && !found->second.Picture.isNull()) {
            images.push_back(&found->second.Picture);
            owners.push_back(&found->second);
        }
    }
    pictures.Atlas = CommentLabelAtlas();
    pictures.Atlas = CommentLabelAtlas::Pack(images);
    for (std::size_t i = 0; i < owners.size(); ++i) {
        owners[i]->Slot = i;
    }
    pictures.Packed = true;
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
    Pictures() = LabelPictures();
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
    if (found == cache.end() || !found->second.Made) {
        return std::nullopt;
    }
    return found->second.Drawn;
}

std::optional<QImage> CommentLabelLayer::LabelPicture(const CommentBehaviour& label) const {
    const auto& cache = TextCache();
    const auto found = cache.find(&label);
    if (found == cache.end() || !found->second.Made) {
        return std::nullopt;
    }
    const CachedText& cached = found->second;
    QImage whole(cached.PictureSize, QImage::Format_RGBA8888_Premultiplied);
    whole.fill(Qt::transparent);
    for (int row = 0; row < cached.Picture.height(); ++row) {
        std::memcpy(whole.scanLine(cached.Inset.y() + row) + 4 * cached.Inset.x(),
                    cached.Picture.constScanLine(row), 4 * static_cast<std::size_t>(cached.Picture.width()));
    }
    return whole;
}

std::weak_ptr<engine::Texture2D> CommentLabelLayer::LabelTexture(const CommentBehaviour& label) const {
    const LabelPictures& pictures = Pictures();
    const auto found = pictures.Cache.find(&label);
    if (!pictures.Packed || found == pictures.Cache.end() || found->second.Picture.isNull()) {
        return {};
    }
    return pictures.Atlas.Pages().at(pictures.Atlas.Places().at(found->second.Slot).Page);
}

std::size_t CommentLabelLayer::LabelTextures() {
    return Pictures().Atlas.Pages().size();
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
    const auto& material = colour.a == 255 ? Materials().OpaqueLines : Materials().Lines;
    if (material->SetPass(0)) {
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
    const double viewRatio = _view.devicePixelRatioF();
    const QPointF viewOrigin = ViewOverlay::ToWidget(QPointF(0.0, 0.0));
    // A point of the view's screen in this layer's coordinates, as ToWidget gives it, with the view's
    // place in the layer found once a frame.
    const QPoint viewOffset = viewOrigin.toPoint();
    const double viewHeight = _view.height();
    const auto toWidget = [&](float screenX, float screenY) {
        const QPointF p(screenX / viewRatio, viewHeight - screenY / viewRatio);
        return QPointF(p.toPoint() + viewOffset) + (p - QPointF(p.toPoint()));
    };
    const double viewRight = ViewRight();
    const qreal ratio = devicePixelRatioF();
    // Where each drawn label's picture goes this frame, in the order they are drawn (later over earlier).
    std::vector<LabelQuad> placed;
    for (const CommentBehaviour* label : all) {
        if (!label->Visible() || !label->TextEnabled()) {
            continue;
        }
        CachedText& cached = cache[label];
        const QColor colour = ToQColor(label->TextColor());
        if (!cached.Made || cached.Text != label->Text() || cached.FontSize != label->FontSize() ||
            cached.Color != colour.rgba() || cached.Ratio != ratio) {
            cached.Text = label->Text();
            cached.FontSize = label->FontSize();
            cached.Color = colour.rgba();
            cached.Ratio = ratio;
            QStaticText whole(LabelText(cached.Text));
            whole.setTextFormat(Qt::PlainText);
            whole.prepare(QTransform(), LabelFont(cached.FontSize));
            cached.Whole = QSizeF(whole.size().width() + 2.0, whole.size().height() + 2.0);
            cached.Made = false;
        }
        const Vector2 size = label->PreferredSize();
        const QPointF centre = toWidget(label->ScreenPoint().x, label->ScreenPoint().y);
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
        const double room = viewRight - x;
        const int limit = cached.Whole.width() > room ? std::max(0, static_cast<int>(std::floor(room))) : -1;
        if (!cached.Made || limit != cached.Limit) {
            cached.Limit = limit;
            const QImage picture =
                DrawText(LabelText(cached.Text), LabelFont(cached.FontSize), colour, ratio, limit);
            cached.Made = picture.width() >= 1 && picture.height() >= 1;
            cached.PictureSize = QSize(std::min(picture.width(), kLargestPicture),
                                       std::min(picture.height(), kLargestPicture));
            cached.Picture = VisiblePart(picture, cached.Inset);
            // The atlas takes the new picture, and lets go of the one of before.
            Pictures().Packed = false;
        }
        if (!cached.Made) {
            continue;
        }
        cached.Drawn = QRectF(QPointF(x, box.top()), QSizeF(cached.PictureSize) / ratio);
        // Placed on whole device pixels of the view as Qt places a picture (halves rounded up), y up, so
        // that the picture is copied pixel for pixel.
        const QPointF topLeft = (cached.Drawn.topLeft() - viewOrigin) * viewRatio;
        const double left = std::floor(topLeft.x() + 0.5) - viewport.x;
        const double top = static_cast<double>(std::lround(_view.height() * viewRatio)) -
                           std::floor(topLeft.y() + 0.5) - viewport.y;
        if (!cached.Picture.isNull()) {
            placed.push_back({label, static_cast<float>(left + cached.Inset.x()),
                              static_cast<float>(top - cached.Inset.y())});
        }
    }
    if (!Pictures().Packed) {
        PackPictures();
    }
    DrawLabelPictures(placed, toClip);
}

void CommentLabelLayer::DrawLabelPictures(std::span<const LabelQuad> quads, const Matrix4x4& toClip) {
    const LabelPictures& pictures = Pictures();
    const CommentLabelAtlas& atlas = pictures.Atlas;
    const auto placeOf = [&](const LabelQuad& quad) -> const CommentLabelAtlas::Place& {
        return atlas.Places().at(pictures.Cache.at(quad.Label).Slot);
    };
    const FrameMaterials& materials = Materials();
    std::size_t run = 0;
    // The pictures in the order of the labels, one draw for each stretch of labels on the same page.
    for (std::size_t first = 0; first < quads.size(); ++run) {
        const std::size_t page = placeOf(quads[first]).Page;
        std::vector<Vector3> corners;
        std::vector<Vector2> uvs;
        std::size_t end = first;
        for (; end < quads.size() && placeOf(quads[end]).Page == page; ++end) {
            const CommentLabelAtlas::Place& place = placeOf(quads[end]);
            const float left = quads[end].Left;
            const float right = left + static_cast<float>(place.Width);
            const float top = quads[end].Top;
            const float bottom = top - static_cast<float>(place.Height);
            const Vector2 lower = atlas.LowerUV(place);
            const Vector2 upper = atlas.UpperUV(place);
            corners.insert(corners.end(), {Vector3(left, bottom, 0.0F), Vector3(right, bottom, 0.0F),
                                           Vector3(right, top, 0.0F), Vector3(left, top, 0.0F)});
            uvs.insert(uvs.end(), {lower, Vector2(upper.x, lower.y), upper, Vector2(lower.x, upper.y)});
        }
        if (_labelMeshes.size() <= run) {
            _labelMeshes.push_back({std::make_shared<engine::Mesh>("CommentLabelPictures"), {}, {}});
        }
        LabelMesh& mesh = _labelMeshes[run];
        // The mesh is given new corners only when a label moved or the atlas was packed again.
        if (corners != mesh.Corners || uvs != mesh.UVs) {
            mesh.Corners = corners;
            mesh.UVs = uvs;
            std::vector<std::int32_t> triangles;
            triangles.reserve(corners.size() / 4 * 6);
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(corners.size()); i += 4) {
                triangles.insert(triangles.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
            }
            const std::size_t count = corners.size();
            mesh.Quads->Clear();
            mesh.Quads->SetVertices(std::move(corners));
            mesh.Quads->SetUVs(0, std::move(uvs));
            mesh.Quads->SetColors32(std::vector<Color32>(count, Color32(255, 255, 255, 255)));
            mesh.Quads->SetTriangles(triangles);
        }
        materials.Picture->setMainTexture(atlas.Pages().at(page));
        if (materials.Picture->SetPass(0)) {
            engine::Graphics::DrawMeshNow(*mesh.Quads, toClip);
        }
        first = end;
    }
    _labelMeshes.resize(run);
    // The material lets go of the atlas's page, which goes when the atlas is packed again.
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
