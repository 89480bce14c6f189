#pragma once

// A small one-line field that asks for a name where the user dropped something, with a mark that shows at
// each keystroke whether the text may be taken. Enter takes a valid text, Escape cancels; until then the
// field keeps the keyboard.

#include <QColor>
#include <QPointer>

#include <functional>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "shell/ui/WidgetComponent.h"

class QLabel;
class QLineEdit;

namespace qzr::shell {

class FloatingTextEntry : public WidgetComponent {
public:
    using ValidityCheck = std::function<bool(const std::string& text)>;

    // The entry's widgets under `parent` (the panel it floats over).
    explicit FloatingTextEntry(QWidget* parent);

    QLineEdit* Input = nullptr;
    QLabel* ValidityIndicator = nullptr;
    QColor Valid = Qt::white;
    QColor Invalid = Qt::red;
    ValidityCheck Validate;

    // OnFinished and OnCancelled are required.
    void Show(std::function<void(const std::string& text)> OnFinished, ValidityCheck OnValidate,
              std::function<void()> OnCancelled);
    bool IsValid() const { return _valid; }
    QColor IndicatorColor() const;

protected:
    void OnDestroy() override;

private:
    void CheckValidity();
    void EndEdit(bool enter);
    void SetIndicator(const QColor& color);

    std::function<void(const std::string&)> _finished;
    std::function<void()> _cancelled;
    bool _valid = false;
    bool _done = false;
    core::RoutineHandle _refocus;
};

}  // namespace qzr::shell
