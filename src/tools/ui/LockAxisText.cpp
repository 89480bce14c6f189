/*
 * Copies the start of a measuring axis label onto a button after each finished frame, writing to
 * the button only when its text differs.
 */
#include "tools/ui/LockAxisText.h"

#include <QAbstractButton>

#include "engine/ui/EngineView.h"
#include "tools/measuring/MeasureController.h"

namespace qzr::tools {

LockAxisText::LockAxisText(QAbstractButton& toggle, Axis labelAxis, engine::EngineView& view,
                           std::function<const MeasureController*()> measuring)
    : QObject(&toggle), LabelAxis(labelAxis), _text(&toggle), _measuring(std::move(measuring)) {
    // The toggle is the QObject parent, so this object and its connection go with it.
    connect(&view, &engine::EngineView::frameFinished, this, &LockAxisText::Refresh);
    Refresh();
}

std::string LockAxisText::Text() const {
    return _text ? _text->text().toStdString() : std::string();
}

void LockAxisText::SetText(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (_text && _text->text() != shown) {
        _text->setText(shown);
    }
}

void LockAxisText::Refresh() {
    const MeasureController* controller = _measuring ? _measuring() : nullptr;
    if (controller == nullptr) {
        return;
    }
    const std::string& label = LabelAxis == Axis::X   ? controller->LabelAxisX
                               : LabelAxis == Axis::Y ? controller->LabelAxisY
                                                      : controller->LabelAxisZ;
    // Whole characters, not bytes: a label may be any language's.
    const QString whole = QString::fromStdString(label);
    // With a count of 1 the label "North" shows as "N"; a negative count is raised to 0, because
    // left() would return the whole label for it.
    SetText(whole.left(std::max(0, AllowedCharacterCount)).toStdString());
}

}  // namespace qzr::tools
