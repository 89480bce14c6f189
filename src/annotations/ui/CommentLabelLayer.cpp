#include "annotations/ui/CommentLabelLayer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStaticText>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentManager.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/ui/EngineView.h"
#include "model/render/RenderController.h"

namespace qzr::annotations {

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
    // The text drawn once with its white outline; every frame only places it.
    QPixmap Picture;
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
QPixmap DrawText(const QString& text, const QFont& font, const QColor& colour, qreal ratio, int limit) {
    QStaticText laidOut(limit < 0 ? text : Elided(text, font, std::max(0, limit - 2)));
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    QSizeF size(laidOut.size().width() + 2.0, laidOut.size().height() + 2.0);
    if (limit >= 0) {
        size.setWidth(std::clamp(size.width(), 1.0, static_cast<double>(std::max(1, limit))));
    }
    QPixmap picture((size * ratio).toSize());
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
    return picture;
}

std::unordered_map<const CommentBehaviour*, CachedText>& TextCache() {
    static std::unordered_map<const CommentBehaviour*, CachedText> cache;
    return cache;
}

}  // namespace

CommentLabelLayer::CommentLabelLayer(engine::EngineView& view) : ViewOverlay(view, "CommentLabelLayer") {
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
    if (found == cache.end() || found->second.Picture.isNull()) {
        return std::nullopt;
    }
    return found->second.Drawn;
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

void CommentLabelLayer::FollowFrame() {
    std::uint64_t drawings = 0;
    if (auto* manager = core::InstanceLocator::Resolve<CommentManager>();
        manager != nullptr && manager->MarkupController() != nullptr) {
        drawings = manager->MarkupController()->Revision();
    }
    if (CommentBehaviour::Revision() != _paintedRevision || drawings != _paintedDrawings) {
        _paintedDrawings = drawings;
        update();
    }
}

void CommentLabelLayer::paintEvent(QPaintEvent*) {
    _paintedRevision = CommentBehaviour::Revision();
    ++_paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto& all = CommentBehaviour::All();
    // Leader lines under every text.
    painter.setPen(QPen(ToQColor(CommentBehaviour::LineColor), 2.0));
    for (const CommentBehaviour* label : all) {
        if (!label->Visible() || !label->LineVisible() || label->ScreenPoint().z <= 0.0F ||
            label->OriginScreenPoint().z <= 0.0F) {
            continue;
        }
        painter.drawLine(ToWidget(label->OriginScreenPoint().x, label->OriginScreenPoint().y),
                         ToWidget(label->ScreenPoint().x, label->ScreenPoint().y));
    }
    // The origin handle of the selected label, on its leader line's start.
    for (const CommentBehaviour* label : all) {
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
    }
    auto& cache = TextCache();
    if (cache.size() > all.size()) {
        const std::unordered_set<const CommentBehaviour*> live(all.begin(), all.end());
        std::erase_if(cache, [&](const auto& entry) { return !live.contains(entry.first); });
    }
    for (const CommentBehaviour* label : all) {
        if (!label->Visible() || !label->TextEnabled()) {
            continue;
        }
        CachedText& cached = cache[label];
        const QColor colour = ToQColor(label->TextColor());
        const qreal ratio = devicePixelRatioF();
        const QFont font = LabelFont(label->FontSize());
        if (cached.Picture.isNull() || cached.Text != label->Text() || cached.FontSize != label->FontSize() ||
            cached.Color != colour.rgba() || cached.Ratio != ratio) {
            cached.Text = label->Text();
            cached.FontSize = label->FontSize();
            cached.Color = colour.rgba();
            cached.Ratio = ratio;
            QStaticText whole(LabelText(cached.Text));
            whole.setTextFormat(Qt::PlainText);
            whole.prepare(QTransform(), font);
            cached.Whole = QSizeF(whole.size().width() + 2.0, whole.size().height() + 2.0);
            cached.Picture = QPixmap();
        }
        const Vector2 size = label->PreferredSize();
        const QPointF centre = ToWidget(label->ScreenPoint().x, label->ScreenPoint().y);
        const double viewRatio = _view.devicePixelRatioF();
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
        if (cached.Picture.isNull() || limit != cached.Limit) {
            cached.Limit = limit;
            cached.Picture = DrawText(LabelText(cached.Text), font, colour, ratio, limit);
        }
        cached.Drawn = QRectF(QPointF(x, box.top()), QSizeF(cached.Picture.size()) / ratio);
        painter.drawPixmap(cached.Drawn.topLeft(), cached.Picture);
    }
    // The drawings of the active comment, seen from where the camera stands.
    auto* manager = core::InstanceLocator::Resolve<CommentManager>();
    const engine::Camera* camera = CommentBehaviour::ViewCamera();
    const auto tab = model::render::RenderController::CurrentTab();
    if (manager == nullptr || manager->MarkupController() == nullptr || camera == nullptr ||
        (tab != model::render::RenderController::RootTab &&
         tab != model::render::RenderController::SketchTab)) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const Vector3 eye = camera->transform().position();
    for (const auto& command : manager->MarkupController()->ShownCommands()) {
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
        const QString tip = QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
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
    auto* manager = core::InstanceLocator::Resolve<CommentManager>();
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
