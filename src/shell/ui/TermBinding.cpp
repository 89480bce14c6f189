/*
 * Runs a text setter once and again at each OnLocalizeTexts event, through a subscription held by
 * a child object of the widget. The Bind functions for single widgets differ in the setter they
 * hand to BindTerms.
 */
#include "shell/ui/TermBinding.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QObject>

#include <utility>

#include "core/messages/Event.h"
#include "shell/Texts.h"

namespace qzr::shell {

namespace {

// A child of the bound widget, so the subscription ends with it.
class TermBindingObject final : public QObject {
public:
    TermBindingObject(QObject* owner, std::function<void()> apply)
        : QObject(owner), _subscription(OnLocalizeTexts(), std::move(apply)) {}

private:
    core::ScopedSubscription<> _subscription;
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The direct call has to come first, because the function is then moved into the binding and must
// not be called here afterwards.
void BindTerms(QObject* owner, std::function<void()> apply) {
    apply();
    new TermBindingObject(owner, std::move(apply));
}

// The accessor is stored, not its text, so each run fetches the term anew.
void BindText(QLabel* label, TermAccessor term) {
    BindTerms(label, [label, term] { label->setText(Q(term())); });
}

void BindText(QAbstractButton* button, TermAccessor term) {
    BindTerms(button, [button, term] { button->setText(Q(term())); });
}

void BindPlaceholder(QLineEdit* field, TermAccessor term) {
    BindTerms(field, [field, term] { field->setPlaceholderText(Q(term())); });
}

void BindToolTip(QWidget* widget, TermAccessor term) {
    BindTerms(widget, [widget, term] { widget->setToolTip(Q(term())); });
}

void BindWindowTitle(QWidget* widget, TermAccessor term) {
    BindTerms(widget, [widget, term] { widget->setWindowTitle(Q(term())); });
}

}  // namespace qzr::shell
