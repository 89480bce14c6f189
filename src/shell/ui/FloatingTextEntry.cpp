/*
 * Runs one edit from Show to its single end. EntryKeys turns key presses and focus loss of the
 * field into calls to EndEdit or to the cancel handler, while each text change runs CheckValidity,
 * which keeps _valid and the coloured mark up to date. An end sets _done, destroys the window and
 * only then calls the owner's callback. A refused end keeps the window and starts a routine that
 * gives the focus back.
 */
#include "shell/ui/FloatingTextEntry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace qzr::shell {

namespace {

// Enter and Escape of the field, and the loss of its focus: the ends of an edit.
class EntryKeys : public QObject {
public:
    // Parented to the field, so the filter and the callbacks it holds are deleted together with
    // it.
    EntryKeys(QLineEdit* field, std::function<void(bool enter)> ended, std::function<void()> escaped)
        : QObject(field), _ended(std::move(ended)), _escaped(std::move(escaped)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Returning true keeps Enter from the field itself, so QLineEdit does not handle
                // the key a second time.
                _ended(true);
                return true;
            }
            if (key == Qt::Key_Escape) {
                _escaped();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Falls through to return false, because the field must still process its own loss of
            // focus.
            _ended(false);
        }
        return false;
    }

private:
    std::function<void(bool)> _ended;
    std::function<void()> _escaped;
};

}  // namespace

FloatingTextEntry::FloatingTextEntry(QWidget* parent) {
    auto* root = new QWidget(parent);
    root->setObjectName("FloatingTextEntry");
    auto* layout = new QHBoxLayout(root);
    layout->setContentsMargins(2, 2, 2, 2);
    ValidityIndicator = new QLabel(root);
    ValidityIndicator->setObjectName("ValidityIndicator");
    ValidityIndicator->setFixedSize(8, 20);
    ValidityIndicator->setAutoFillBackground(true);
    Input = new QLineEdit(root);
    Input->setObjectName("Input");
    layout->addWidget(ValidityIndicator);
    layout->addWidget(Input);
    root->adjustSize();
    SetWidget(root, false);
    root->hide();
}

void FloatingTextEntry::Show(std::function<void(const std::string& text)> OnFinished,
                             ValidityCheck OnValidate, std::function<void()> OnCancelled) {
    // Call this once per entry: each call adds another textChanged connection and another key
    // filter, and _done is not reset.
    _finished = std::move(OnFinished);
    Validate = std::move(OnValidate);
    _cancelled = std::move(OnCancelled);
    widget()->show();
    widget()->raise();
    QObject::connect(Input, &QLineEdit::textChanged, Input, [this] { CheckValidity(); });
    // The field may lose its focus while Qt deletes it, after this component is gone.
    new EntryKeys(
        Input,
        [this, alive = lifetimeToken()](bool enter) {
            if (!alive.expired()) {
                EndEdit(enter);
            }
        },
        [this, alive = lifetimeToken()] {
            if (alive.expired() || _done) {
                return;
            }
            // Set before DestroyWindow, since taking the window away can cost the field its focus,
            // and EndEdit must then do nothing.
            _done = true;
            // Copied to a local because the component and this closure may be gone after
            // DestroyWindow.
            const auto cancelled = _cancelled;
            DestroyWindow();
            if (cancelled) {
                cancelled();
            }
        });
    CheckValidity();
    Input->setFocus(Qt::OtherFocusReason);
}

void FloatingTextEntry::CheckValidity() {
    const std::string text = Input->text().toStdString();
    // An empty text is refused before Validate is asked; without a Validate, any other text
    // passes.
    _valid = !text.empty() && (!Validate || Validate(text));
    SetIndicator(_valid ? Valid : Invalid);
}

void FloatingTextEntry::EndEdit(bool enter) {
    if (_done) {
        return;
    }
    if (enter && _valid) {
        _done = true;
        // Text and callback are both copied out before the window and its field go away.
        const std::string text = Input->text().toStdString();
        const auto finished = _finished;
        DestroyWindow();
        if (finished) {
            finished(text);
        }
        return;
    }
    // Not taken: marked invalid, and one frame later the field has the keyboard again.
    SetIndicator(Invalid);
    // One routine at a time: repeated refusals within the same frame share the one already
    // waiting.
    if (_refocus) {
        return;
    }
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame. Captures would live in the local closure, which is gone by the time the
    // routine resumes.
    auto refocus = [](FloatingTextEntry* self, core::OwnerToken alive) -> core::Routine {
        co_yield nullptr;
        // The component may have been destroyed during the yield, so the token is tested before
        // self is touched.
        if (!alive.expired() && self->Input != nullptr) {
            self->Input->setFocus(Qt::OtherFocusReason);
            self->Input->activateWindow();
            self->_refocus = {};
        }
    };
    _refocus = core::ExecutionController::StartRoutine(refocus(this, lifetimeToken()));
}

void FloatingTextEntry::SetIndicator(const QColor& color) {
    // The Window colour is visible because the constructor turned on autoFillBackground for the
    // label.
    QPalette palette = ValidityIndicator->palette();
    palette.setColor(QPalette::Window, color);
    ValidityIndicator->setPalette(palette);
}

QColor FloatingTextEntry::IndicatorColor() const {
    return ValidityIndicator->palette().color(QPalette::Window);
}

void FloatingTextEntry::OnDestroy() {
    // Focus lost during the teardown must not count as a refused edit and start a new routine.
    _done = true;
    if (_refocus) {
        core::ExecutionController::StopRoutine(_refocus);
    }
    WidgetComponent::OnDestroy();
}

}  // namespace qzr::shell
