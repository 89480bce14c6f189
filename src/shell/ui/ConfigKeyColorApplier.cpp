/*
 * Reads a GUI state value as text and turns it into a swatch on a label. The constructor
 * subscribes to state changes before it reads the stored value, and both paths end in SetColor.
 * SetColor settles the colour and the sprite flag, and Paint turns the two into a pixmap.
 */
#include "shell/ui/ConfigKeyColorApplier.h"

#include <QPainter>

#include "math/types/Color32.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::shell {

namespace {

std::optional<std::string> TextOf(const core::Value& value) {
    if (!value.HasValue()) {
        return std::nullopt;
    }
    return value.ToString();
}

}  // namespace

ConfigKeyColorApplier::ConfigKeyColorApplier(QLabel* image, core::ConfigKey key, core::GuiStateHandler* store)
    : QObject(image), _image(image), _key(key) {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == _key) {
                SetColor(TextOf(args.NewValue));
            }
        },
        _lifetime.Token());
    if (store != nullptr) {
        SetColor(TextOf(store->Get(key)));
    }
}

// The handler captures this, so the subscription has to end before the object does.
ConfigKeyColorApplier::~ConfigKeyColorApplier() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

void ConfigKeyColorApplier::SetColor(const std::optional<std::string>& text) {
    if (text) {
        math::types::Color32 color;
        _color = shared::ColorHelper::TryGetColorFromHex(*text, color)
                     ? QColor(color.r, color.g, color.b, color.a)
                     : NullColor;
        _showsSprite = false;
    } else if (!SpriteOnNull.isNull()) {
        _color = NullColor;
        _showsSprite = true;
    } else {
        // Null text without a sprite returns before Paint, so colour, flag and picture all keep
        // their last state.
        return;
    }
    Paint();
}

void ConfigKeyColorApplier::Paint() {
    if (!_image) {
        return;
    }
    const QSize size = _image->size().isEmpty() ? _image->sizeHint() : _image->size();
    QPixmap picture(size.isEmpty() ? QSize(16, 16) : size);
    if (_showsSprite) {
        // The picture tinted with the colour: each of its pixels multiplied by it.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.drawPixmap(picture.rect(), SpriteOnNull);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        // Multiply over a transparent pixel leaves the plain fill colour, so the sprite is drawn
        // again with DestinationIn to cut the result back to its own alpha.
        painter.fillRect(picture.rect(), _color);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawPixmap(picture.rect(), SpriteOnNull);
    } else {
        picture.fill(_color);
    }
    _image->setPixmap(picture);
}

}  // namespace qzr::shell
