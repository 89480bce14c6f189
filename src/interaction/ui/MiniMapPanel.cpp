/*
 * Shows the mini map over the engine view in two halves: Qt widgets take the mouse, while the
 * picture, wedge, frame and height bar are drawn inside the main camera's frame. Both halves
 * compute the same Look from the map renderer, which keeps the widgets' geometry and the drawing
 * in step. Refresh places or hides the widgets and asks for a new frame when the one on screen is
 * out of date; DrawInFrame runs after a camera has rendered and records what it drew. Mouse events
 * are turned into the picture's coordinates and handed to the renderer.
 */
#include "interaction/ui/MiniMapPanel.h"

#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/render/ViewportPixels.h"
#include "engine/ui/EngineView.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/MinimapHeightRenderer.h"
#include "model/render/RenderController.h"

namespace qzr::interaction {

namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;
using views::MinimapHeightRenderer;
using views::MiniMapRenderer;

// In Qt units. The test is strictly greater, so a press that moves exactly 3 units still counts as
// a click.
constexpr double kDragThreshold = 3.0;
constexpr int kHeightBarWidth = 14;

const Color32 kMapBackground(255, 255, 255, 150);
const Color32 kFrameColour(60, 60, 60, 255);
const Color32 kWedgeColour(255, 140, 0, 255);
const Color32 kWedgeFill(255, 140, 0, 90);

// Flat shapes in the view's Qt coordinates, gathered into one mesh and drawn in the viewport's pixels.
class Shapes {
public:
    // `ratio` device pixels a Qt unit; the view `viewHeight` device pixels high; its viewport's corner.
    Shapes(double ratio, double viewHeight, const math::types::Rect& viewport)
        : _ratio(ratio), _viewHeight(viewHeight), _viewport(viewport) {}

    // Qt measures y downwards from the view's top, the viewport upwards from its bottom. With
    // ratio 2, a view 800 pixels high and a viewport corner at (0, 100), the point (10, 20)
    // becomes (20, 660).
    Vector3 Place(const QPointF& p) const {
        return {static_cast<float>(p.x() * _ratio - _viewport.x),
                static_cast<float>(_viewHeight - p.y() * _ratio - _viewport.y), 0.0F};
    }
    // Corners must run round the outline in order, since the two triangles share the diagonal from
    // `a` to `c`. Indices are offset by the corners already gathered: a second quad starts at 4
    // and adds 4, 5, 6, 4, 6, 7.
    void Quad(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d, const Color32& colour) {
        const auto first = static_cast<std::int32_t>(_corners.size());
        for (const QPointF& p : {a, b, c, d}) {
            _corners.push_back(Place(p));
            _colours.push_back(colour);
        }
        for (const std::int32_t i : {0, 1, 2, 0, 2, 3}) {
            _triangles.push_back(first + i);
        }
    }
    void Fill(const QRectF& r, const Color32& colour) {
        Quad(r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), colour);
    }
    void Triangle(const QPointF& a, const QPointF& b, const QPointF& c, const Color32& colour) {
        // Repeating the last corner leaves the quad's second triangle without area, so just the
        // first one shows.
        Quad(a, b, c, c, colour);
    }
    // A line `width` Qt units wide.
    void Line(const QPointF& a, const QPointF& b, double width, const Color32& colour) {
        const QLineF line(a, b);
        // The length is a divisor below, so a line without a direction is dropped.
        if (line.length() < 1e-6) {
            return;
        }
        // The direction turned by a right angle and scaled to half the width. A line from (0, 0)
        // to (10, 0) of width 2 gives (0, 1), so its corners lie one unit to either side.
        const QPointF side = QPointF(-line.dy(), line.dx()) * (width / 2.0 / line.length());
        Quad(a + side, a - side, b - side, b + side, colour);
    }
    // A one-unit frame just inside the rectangle, as Qt draws a rectangle one pixel smaller.
    void Frame(const QRectF& r, const Color32& colour) {
        // The strips overlap at the corners, where a translucent colour would be blended twice;
        // kFrameColour is opaque, so this does not show.
        Fill(QRectF(r.left(), r.top(), r.width(), 1.0), colour);
        Fill(QRectF(r.left(), r.bottom() - 1.0, r.width(), 1.0), colour);
        Fill(QRectF(r.left(), r.top(), 1.0, r.height()), colour);
        Fill(QRectF(r.right() - 1.0, r.top(), 1.0, r.height()), colour);
    }
    // Moves the corners and colours into the mesh, so each Shapes can be drawn once; further
    // shapes need a new object.
    void Draw(engine::Mesh& mesh, engine::Material& material, const math::types::Matrix4x4& toClip) {
        if (_triangles.empty()) {
            return;
        }
        mesh.Clear();
        mesh.SetVertices(std::move(_corners));
        mesh.SetColors32(std::move(_colours));
        mesh.SetTriangles(_triangles);
        if (material.SetPass(0)) {
            engine::Graphics::DrawMeshNow(mesh, toClip);
        }
    }

private:
    double _ratio;
    double _viewHeight;
    math::types::Rect _viewport;
    std::vector<Vector3> _corners;
    std::vector<Color32> _colours;
    std::vector<std::int32_t> _triangles;
};

// The map's picture as a texture: its colours multiplied by their opacity, sampled pixel for pixel as Qt
// scales an image.
std::shared_ptr<engine::Texture2D> ToTexture(const MiniMapRenderer& map) {
    const std::int32_t width = map.TextureWidth();
    const std::int32_t height = map.TextureHeight();
    const auto& picture = map.Picture();
    if (width < 1 || height < 1 ||
        picture.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return nullptr;
    }
    std::vector<Color32> pixels(picture.begin(), picture.end());
    for (Color32& p : pixels) {
        const auto times = [a = p.a](std::uint8_t c) {
            // Adding 127 rounds to the nearest value: colour 200 at opacity 150 gives 30127 / 255
            // = 118, where plain division would give 117. The product is computed as int and
            // cannot overflow.
            return static_cast<std::uint8_t>((c * a + 127) / 255);
        };
        p = Color32(times(p.r), times(p.g), times(p.b), p.a);
    }
    auto texture = std::make_shared<engine::Texture2D>(width, height, std::move(pixels),
                                                       std::vector<std::vector<Color32>>{});
    texture->setFilterMode(engine::FilterMode::Point);
    texture->setWrapMode(engine::TextureWrapMode::Clamp);
    return texture;
}

}  // namespace

// Accepts or ignores the event on the caller's behalf. Qt passes an ignored mouse event on to the
// parent widget, so the view below can use it; a caller that gets false must leave its own state
// alone.
bool TakesInput(const views::InputBlocker& blocker, QEvent* event) {
    if (blocker.BlocksRaycasts(core::Time::RealtimeSinceStartup(), engine::Input::mousePresent())) {
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

MiniMapHeightBar::MiniMapHeightBar(QWidget* view, std::function<views::MinimapHeightRenderer*()> bar)
    : QWidget(view), _bar(std::move(bar)) {
    setObjectName("MiniMapHeight");
    hide();
}

void MiniMapHeightBar::SetHeightAt(const QPointF& point) {
    if (auto* bar = Bar()) {
        // Up from the bar's centre, in its user-interface units.
        const double local = (height() / 2.0 - point.y()) * bar->AreaHeight / std::max(height(), 1);
        bar->SetLinePosition(static_cast<float>(local));
    }
}

void MiniMapHeightBar::mousePressEvent(QMouseEvent* event) {
    // Remembers whether the bar took the press, whichever button it was. Moves and the release
    // follow that decision, so a gesture that began in the view is not picked up halfway.
    _pressed = TakesInput(_blocker, event);
    if (_pressed && event->button() == Qt::LeftButton) {
        SetHeightAt(event->position());
    }
}

void MiniMapHeightBar::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) {
        event->ignore();
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        SetHeightAt(event->position());
    }
    event->accept();
}

void MiniMapHeightBar::mouseReleaseEvent(QMouseEvent* event) {
    // Clears the flag and tests its old value in one step. A release that belongs to the bar stays
    // accepted, as Qt delivers mouse events accepted by default.
    if (!std::exchange(_pressed, false)) {
        event->ignore();
    }
}

void MiniMapHeightBar::enterEvent(QEnterEvent*) {
    _blocker.OnPointerEnter(core::Time::RealtimeSinceStartup());
    if (auto* bar = Bar()) {
        bar->OnPointerEnter();
    }
}

void MiniMapHeightBar::leaveEvent(QEvent*) {
    _blocker.OnPointerExit();
    if (auto* bar = Bar()) {
        bar->OnPointerExit();
    }
}

// If `view` is not an EngineView the cast gives null; the widgets still work, but nothing is drawn
// and no frames are requested. The subscription hears every camera's post-render event, so
// DrawInFrame has to filter them.
MiniMapPanel::MiniMapPanel(QWidget* view, views::MiniMapServices services)
    : QWidget(view),
      _services(std::move(services)),
      _engineView(qobject_cast<engine::EngineView*>(view)),
      _frameDrawn(engine::Camera::onPostRender(), [this](engine::Camera& camera) { DrawInFrame(camera); }) {
    setObjectName("MiniMap");
    // Without tracking, Qt sends move events only while a button is held, which is all that
    // dragging needs.
    setMouseTracking(false);
    auto* in = new QToolButton(this);
    in->setObjectName("MiniMapZoomIn");
    in->setText("+");
    auto* out = new QToolButton(this);
    out->setObjectName("MiniMapZoomOut");
    out->setText("\u2212");
    connect(in, &QToolButton::clicked, this, [this] {
        // The renderer is looked up at each click because there may be none at that moment.
        if (auto* map = Map()) {
            map->ZoomIn();
        }
    });
    connect(out, &QToolButton::clicked, this, [this] {
        if (auto* map = Map()) {
            map->ZoomOut();
        }
    });
    in->move(4, 4);
    out->move(4, 30);
    for (QToolButton* button : {in, out}) {
        // The button owns its effect, and Refresh finds these effects again as children of the
        // panel to set their opacity.
        button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    }
    // A child of the view rather than of this panel, because it lies left of the map and Qt clips
    // a child to its parent. It must therefore be placed, shown and hidden separately.
    _heightBar = new MiniMapHeightBar(view, _services.Bar);
    hide();
}

MiniMapPanel::~MiniMapPanel() = default;

void MiniMapPanel::enterEvent(QEnterEvent*) {
    _blocker.OnPointerEnter(core::Time::RealtimeSinceStartup());
    if (auto* map = Map()) {
        map->OnPointerEnter();
    }
}

void MiniMapPanel::leaveEvent(QEvent*) {
    _blocker.OnPointerExit();
    if (auto* map = Map()) {
        map->OnPointerExit();
    }
}

// Collects everything that affects the map's appearance, so that comparing two Looks tells whether
// a new frame is needed. A map that must not show gives the default Look.
MiniMapPanel::Look MiniMapPanel::Current() const {
    Look look;
    const MiniMapRenderer* map = Map();
    // A shown PDF covers the model; the map gives way to it.
    const core::GuiStateHandler* state = _services.GuiState ? _services.GuiState() : nullptr;
    const bool pdfShown = state != nullptr && state->GetValue<bool>(core::ConfigKey::PdfTabActive);
    if (map == nullptr || !map->Visible() || map->TextureWidth() < 1 || pdfShown) {
        return look;
    }
    look.Shown = true;
    const QSize size(static_cast<int>(map->ViewPortWidth), static_cast<int>(map->ViewPortHeight));
    const QWidget* view = parentWidget();
    // From the right edge as the renderer places it, below the view cube of the same corner.
    constexpr int kBelowTheCube = 20 + 150 + 8;
    // The anchored x is added to the right-aligned position: in a view 800 wide, a map 200 wide
    // with x = -10 starts at 590.
    const QPoint place(view->width() - size.width() + static_cast<int>(map->AnchoredPosition().x),
                       kBelowTheCube + static_cast<int>(map->AnchoredPosition().y));
    look.Map = QRect(place, size);
    look.Ratio = view->devicePixelRatioF();
    look.PictureVersion = map->PictureVersion();
    const auto pos = map->TextureImagePosition();
    // `pos` shifts the picture's centre from the map's centre, with y upwards. For a map at 590
    // and 200 wide, a shift of 10 and a picture 400 wide put the left edge at 590 + 100 + 10 - 200
    // = 500, outside the map; DrawInFrame cuts it off.
    look.Picture = QRectF(place.x() + size.width() / 2.0 + pos.x - map->TextureRenderWidth() / 2.0,
                          place.y() + size.height() / 2.0 - pos.y - map->TextureRenderHeight() / 2.0,
                          map->TextureRenderWidth(), map->TextureRenderHeight());
    look.WedgeA = map->FovALineRotation();
    look.WedgeB = map->FovBLineRotation();
    look.WedgeFade = map->FovFade();
    if (const MinimapHeightRenderer* bar = Bar()) {
        look.BarShown = true;
        // Left of the map with a gap of two units: a map at 590 puts the bar at 574, ending at
        // 588.
        look.Bar = QRect(place.x() - kHeightBarWidth - 2, place.y(), kHeightBarWidth, size.height());
        look.BarAlpha = map->HeightPanelBackgroundAlpha();
        // The marker from the bar's bottom, in the bar's units.
        const auto high = static_cast<float>(size.height());
        // Stored as a distance down from the bar's top. With both heights 200, a line position of
        // 50 gives 200 - 1 - 50 = 149.
        look.Marker = high - 1.0F - bar->LinePosition() * high / std::max(map->ViewPortHeight, 1.0F);
    }
    return look;
}

void MiniMapPanel::Refresh() {
    const Look look = Current();
    if (_engineView != nullptr) {
        // The map is drawn in every frame the main camera renders and shown with the next picture of the
        // model; a change the shown picture lacks asks once for a new picture (while the camera moves, one
        // is asked for anyway).
        if (_engineView->framesPresented() != _seenPresents) {
            // `_drawn` may be ahead of the screen. It becomes `_shown` once the count of presented
            // frames has changed.
            _seenPresents = _engineView->framesPresented();
            _shown = _drawn;
        }
        // `_asked` keeps repeated calls from requesting the same Look again. It is set only when a
        // request is really made, so a change that comes while the view is off screen is still
        // requested later.
        if (look != _shown && look != _asked && engine::Camera::main() != nullptr &&
            _engineView->isShownOnScreen()) {
            _asked = look;
            model::render::RenderController::ForceScreenUpdate(
                model::render::RenderController::UpdateType::Responsive);
        }
    }
    // Comes after the request above, because the map is part of the rendered frame: hiding the
    // widgets alone would leave its picture on screen.
    if (!look.Shown) {
        if (isVisible()) {
            hide();
            _heightBar->hide();
        }
        return;
    }
    // Not null here, since Current sets Shown only when there is a renderer.
    const MiniMapRenderer* map = Map();
    if (geometry() != look.Map) {
        setGeometry(look.Map);
    }
    if (!isVisible()) {
        show();
        raise();
    }
    // The buttons are painted again only when their opacity changes.
    for (auto* effect : findChildren<QGraphicsOpacityEffect*>()) {
        if (effect->opacity() != map->ZoomButtonAlpha()) {
            effect->setOpacity(map->ZoomButtonAlpha());
        }
    }
    if (auto* bar = Bar()) {
        // Kept equal to the map's height, since SetHeightAt uses it to turn a click into the bar's
        // units.
        bar->AreaHeight = map->ViewPortHeight;
        if (_heightBar->geometry() != look.Bar) {
            _heightBar->setGeometry(look.Bar);
        }
        if (!_heightBar->isVisible()) {
            _heightBar->show();
            _heightBar->raise();
        }
    }
}

void MiniMapPanel::DrawInFrame(engine::Camera& camera) {
    // Only the view's own frames: a picture the camera renders into a texture (a screenshot) has no map.
    if (_engineView == nullptr || &camera != engine::Camera::main() || camera.targetTexture() != nullptr) {
        return;
    }
    const math::types::Rect viewport = camera.pixelRect();
    if (viewport.width < 1.0F || viewport.height < 1.0F) {
        return;
    }
    const Look look = Current();
    // Recorded even when the map is not shown, so Refresh learns that a frame without it has been
    // drawn and stops finding a difference.
    _drawn = look;
    const MiniMapRenderer* map = Map();
    if (!look.Shown || map == nullptr) {
        return;
    }
    // Materials and meshes are made on the first frame that shows the map and reused afterwards.
    if (!_pictureMaterial) {
        _pictureMaterial = std::make_shared<engine::Material>("UI/Overlay Picture");
        _shapeMaterial = std::make_shared<engine::Material>("Lines/Color Blended Overlay");
        _under = std::make_shared<engine::Mesh>("MiniMapUnder");
        _image = std::make_shared<engine::Mesh>("MiniMapPicture");
        _over = std::make_shared<engine::Mesh>("MiniMapOver");
    }
    // The texture is rebuilt only for a new picture version, or while there is none: a failed
    // conversion is tried again in the next frame.
    if (!_picture || _version != look.PictureVersion) {
        _version = look.PictureVersion;
        _picture = ToTexture(*map);
    }
    const engine::ViewportPixels pixels(viewport);
    // Rounded to whole device pixels, as Place flips y against this height: 333 units at ratio 1.5
    // are 499.5 and become 500.
    const double viewHeight = static_cast<double>(std::lround(_engineView->height() * look.Ratio));
    // QRect's right and bottom lie one unit short of the true edge; QRectF gives left plus width,
    // which the frame and the cutting below rely on.
    const QRectF area(look.Map);

    // Under the picture: the map's light ground, and the height bar with its marker.
    Shapes under(look.Ratio, viewHeight, viewport);
    under.Fill(area, kMapBackground);
    if (look.BarShown) {
        const QRectF bar(look.Bar);
        under.Fill(bar, Color32(255, 255, 255, static_cast<std::uint8_t>(look.BarAlpha * 255.0F)));
        under.Frame(bar, kFrameColour);
        under.Fill(QRectF(bar.left() + 1.0, bar.top() + look.Marker - 1.0, bar.width() - 2.0, 3.0),
                   kWedgeColour);
    }
    // Each layer is drawn at once, so the order of these calls decides what covers what: ground
    // and bar, then the picture, then wedge and frame.
    under.Draw(*_under, *_shapeMaterial, pixels.ToClip);

    // The picture, cut at the map's edges.
    const QRectF target = look.Picture;
    const QRectF shown = target.intersected(area);
    if (_picture && !shown.isEmpty()) {
        // Texture coordinates follow the cut. With the picture at 500 and 400 wide, and the map
        // showing 590 to 790, u runs from 0.225 to 0.725, so the picture is cropped and not
        // squeezed.
        const auto u = [&](double x) { return static_cast<float>((x - target.left()) / target.width()); };
        // The picture's bottom row is the first of the texture.
        const auto v = [&](double y) { return static_cast<float>((target.bottom() - y) / target.height()); };
        _image->Clear();
        Shapes corners(look.Ratio, viewHeight, viewport);
        // The order, bottom left, bottom right, top right, top left, must match that of the
        // texture coordinates below.
        _image->SetVertices({corners.Place(shown.bottomLeft()), corners.Place(shown.bottomRight()),
                             corners.Place(shown.topRight()), corners.Place(shown.topLeft())});
        _image->SetUVs(
            0, {Vector2(u(shown.left()), v(shown.bottom())), Vector2(u(shown.right()), v(shown.bottom())),
                Vector2(u(shown.right()), v(shown.top())), Vector2(u(shown.left()), v(shown.top()))});
        _image->SetColors32(std::vector<Color32>(4, Color32(255, 255, 255, 255)));
        const std::int32_t triangles[] = {0, 1, 2, 0, 2, 3};
        _image->SetTriangles(triangles);
        _pictureMaterial->setMainTexture(_picture);
        if (_pictureMaterial->SetPass(0)) {
            engine::Graphics::DrawMeshNow(*_image, pixels.ToClip);
        }
    }

    // Over it: the wedge from the camera at the centre, its edges turned about the screen normal, and the
    // map's frame.
    Shapes over(look.Ratio, viewHeight, viewport);
    const double radius = area.width() / 2.0 * look.WedgeFade;
    // The wedge shrinks with its fade and is left out below half a unit.
    if (radius > 0.5) {
        const QPointF centre = area.center();
        auto edge = [&](float rotation) {
            // Positive rotation turns anticlockwise on screen: 0 points straight up, and 90 gives
            // an angle of -90 degrees, whose sine of -1 puts the edge to the left.
            const double angle = -rotation * std::numbers::pi / 180.0;
            return centre + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius);
        };
        over.Triangle(centre, edge(look.WedgeA), edge(look.WedgeB), kWedgeFill);
        over.Line(centre, edge(look.WedgeA), 2.0, kWedgeColour);
        over.Line(centre, edge(look.WedgeB), 2.0, kWedgeColour);
    }
    over.Frame(area, kFrameColour);
    over.Draw(*_over, *_shapeMaterial, pixels.ToClip);
}

// Gives a point relative to the picture's centre with y upwards, the reverse of the placing in
// Current. In a 200 by 200 panel with the picture shifted by (10, 0), the point (150, 40) becomes
// (40, 60).
QPointF MiniMapPanel::Local(const QPointF& point) const {
    const MiniMapRenderer* map = Map();
    if (map == nullptr) {
        return {};
    }
    const auto pos = map->TextureImagePosition();
    return {point.x() - (width() / 2.0 + pos.x), (height() / 2.0 - pos.y) - point.y()};
}

void MiniMapPanel::mousePressEvent(QMouseEvent* event) {
    if (!TakesInput(_blocker, event)) {
        return;
    }
    _pressed = event->position();
    _last = _pressed;
    _dragging = false;
    // 0 is left, 1 is right and 2 any other button; -1, set on release, means no press is held.
    _button = event->button() == Qt::LeftButton ? 0 : event->button() == Qt::RightButton ? 1 : 2;
    event->accept();
}

void MiniMapPanel::mouseMoveEvent(QMouseEvent* event) {
    MiniMapRenderer* map = Map();
    if (map == nullptr || _button < 0) {
        event->ignore();
        return;
    }
    const QPointF now = event->position();
    // Once begun, a drag lasts until the release, even if the pointer returns to where it was
    // pressed.
    if (!_dragging && QLineF(_pressed, now).length() > kDragThreshold) {
        _dragging = true;
    }
    if (_dragging) {
        const QPointF local = Local(now);
        // The step since the last move, with y turned upwards to match Local.
        const QPointF delta(now.x() - _last.x(), _last.y() - now.y());
        map->OnDrag(_button, {static_cast<float>(local.x()), static_cast<float>(local.y())},
                    {static_cast<float>(delta.x()), static_cast<float>(delta.y())});
    }
    // Updated below the threshold too, so a drag starts with the latest step and not with a jump
    // from the press point.
    _last = now;
    event->accept();
}

void MiniMapPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (_button < 0) {
        event->ignore();
        return;
    }
    MiniMapRenderer* map = Map();
    if (map != nullptr) {
        // A press ends either as a drag or as a click, not as both; without a drag, only the left
        // button clicks.
        if (_dragging) {
            map->OnEndDrag(_button);
        } else if (_button == 0) {
            const QPointF local = Local(event->position());
            map->OnPointerClick({static_cast<float>(local.x()), static_cast<float>(local.y())});
        }
    }
    // Reset even if the renderer has gone meanwhile, so that later moves are not taken for part of
    // this press.
    _dragging = false;
    _button = -1;
    event->accept();
}

void MiniMapPanel::wheelEvent(QWheelEvent* event) {
    if (!TakesInput(_blocker, event)) {
        return;
    }
    if (MiniMapRenderer* map = Map()) {
        // Passed on in Qt's unit, eighths of a degree, so an ordinary notch arrives as 120 or
        // -120.
        map->OnScroll(static_cast<float>(event->angleDelta().y()));
    }
    event->accept();
}

}  // namespace qzr::interaction
