#pragma once

// The letter on each axis-lock toggle of the measuring tools: the first characters of the measuring axis
// label the toggle locks, kept up to date every frame (a loaded configuration may rename the axes).

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QAbstractButton;

namespace qzr::engine {
class EngineView;
}

namespace qzr::tools {

class MeasureController;

class LockAxisText : public QObject {
    Q_OBJECT
public:
    // Scene axes: Y is up, so the toggle of the elevation shows LabelAxisY, the one of north LabelAxisZ.
    enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

    // `measuring` gives the controller whose axis labels the toggle shows (none: the text stays).
    LockAxisText(QAbstractButton& toggle, Axis labelAxis, engine::EngineView& view,
                 std::function<const MeasureController*()> measuring);

    Axis LabelAxis;
    int AllowedCharacterCount = 1;

    std::string Text() const;
    void SetText(const std::string& text);
    // Takes the controller's label now.
    void Refresh();

private:
    QPointer<QAbstractButton> _text;
    std::function<const MeasureController*()> _measuring;
};

}  // namespace qzr::tools
