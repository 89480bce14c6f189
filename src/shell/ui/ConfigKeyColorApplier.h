#pragma once

// Shows a colour setting as a swatch: the label is filled with the colour that the GUI state key's text
// names in hexadecimal, and follows every change of it. A text that is no colour shows NullColor
// (magenta unless set otherwise); no value at all shows SpriteOnNull tinted with NullColor, or, without
// such a picture, leaves the swatch as it was.

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <optional>
#include <string>

#include "core/messages/Lifetime.h"
#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::shell {

class ConfigKeyColorApplier : public QObject {
public:
    // Colours `image`, which owns the applier, with the value of `key` in `store` (none: the swatch shows
    // nothing until SetColor is called).
    ConfigKeyColorApplier(QLabel* image, core::ConfigKey key, core::GuiStateHandler* store);
    ~ConfigKeyColorApplier() override;

    core::ConfigKey GuiState() const { return _key; }
    QPixmap SpriteOnNull;
    QColor NullColor = QColor::fromRgbF(1.0F, 0.0F, 1.0F, 1.0F);

    // Colours the swatch with `text` read as a hexadecimal colour; see the class.
    void SetColor(const std::optional<std::string>& text);
    // The colour the swatch shows, and whether it shows SpriteOnNull.
    QColor Color() const { return _color; }
    bool ShowsSpriteOnNull() const { return _showsSprite; }

private:
    void Paint();

    QPointer<QLabel> _image;
    core::ConfigKey _key;
    core::Lifetime _lifetime;
    core::GuiStateHandler::ChangedEvent::Token _token = 0;
    QColor _color;
    bool _showsSprite = false;
};

}  // namespace qzr::shell
