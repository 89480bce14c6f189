/*
 * Lets the user pick a date, with or without a time, in a popup and brings the result back through
 * callbacks. A click on a field makes CalendarShower parse the field's text and ask
 * CalendarManager for a popup, of which only one may be open. The popup keeps the current value as
 * the user changes it, and saving passes that value to the callback, which writes it into the
 * field. The popup sits on the screen canvas and may outlast the shower, so callbacks into the
 * shower check its lifetime token first.
 */
#include "shell/ui/CalendarPopup.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

// Opens the calendar when its field is clicked.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> clicked)
        : QObject(parent), _clicked(std::move(clicked)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Acts on the release, when the click is complete, and for every mouse button.
        if (event->type() == QEvent::MouseButtonRelease && _clicked) {
            _clicked();
        }
        // The event is passed on, so the field still handles its own click.
        return false;
    }

private:
    std::function<void()> _clicked;
};

}  // namespace

void CalendarControl::SetSelectionMode(SelectionMode mode) {
    _mode = mode;
    Time->setVisible(mode == SelectionMode::DateTime);
}

core::DateTime CalendarControl::Value() const {
    const QDate date = Month->selectedDate();
    // In the Date mode the hidden time editor is ignored: a 14:30 left in it still gives 00:00.
    const QTime time = _mode == SelectionMode::DateTime ? Time->time() : QTime(0, 0);
    return core::DateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

void CalendarControl::SetValue(core::DateTime value) {
    Month->setSelectedDate(QDate(value.Year(), value.Month(), value.Day()));
    Time->setTime(QTime(value.Hour(), value.Minute(), value.Second()));
}

CalendarUIHandler::CalendarUIHandler() {
    const DialogFrame frame = MakeDialogFrame("CalendarPopup");
    Panel = frame.Panel;
    calendar.Month = new QCalendarWidget(Panel);
    calendar.Month->setObjectName("Calendar");
    calendar.Month->setGridVisible(true);
    calendar.Time = new QTimeEdit(Panel);
    calendar.Time->setObjectName("Time");
    calendar.Time->setDisplayFormat("HH:mm");
    SaveButton = new QPushButton(Panel);
    SaveButton->setObjectName("Save");
    SaveButton->setDefault(true);
    BindText(SaveButton, &ScriptLocalization::Ferrowick_Scripts_FileBrowser::TXT_Save);
    CancelButton = new QPushButton(Panel);
    CancelButton->setObjectName("Cancel");
    BindText(CancelButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_Cancel);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(calendar.Time);
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    frame.Layout->addWidget(calendar.Month);
    frame.Layout->addLayout(buttons);
    QObject::connect(SaveButton, &QPushButton::clicked, SaveButton, [this] { OnSave(); });
    QObject::connect(CancelButton, &QPushButton::clicked, CancelButton, [this] { OnCancel(); });
    // A click beside the panel counts as Cancel, including its callback.
    frame.Background->Clicked = [this] { OnCancel(); };
    SetWidget(frame.Background, true);
    // Hidden until shown with a date.
    calendar.Month->hide();
}

// Has to be called once after creation: it shows the month, which the constructor hides, and
// connects the changes of the widgets.
void CalendarUIHandler::Show(OkCallback okCallback, std::optional<core::DateTime> preset,
                             std::function<void()> cancelCallback) {
    calendar.Month->show();
    // Without a preset the popup starts at the present moment, time included.
    _currentValue = preset.value_or(core::DateTime::Now());
    calendar.SetValue(_currentValue);
    // Reads both widgets, so one handler serves a change of the day as well as of the time.
    const auto changed = [this] { OnDaySelected(calendar.Value()); };
    // Connected only after the preset is in the widgets, so filling them does not count as a
    // selection. A popup saved untouched returns the preset itself, even the seconds that the
    // "HH:mm" display does not show.
    QObject::connect(calendar.Month, &QCalendarWidget::selectionChanged, calendar.Month, changed);
    QObject::connect(calendar.Time, &QTimeEdit::timeChanged, calendar.Time, changed);
    _okCallback = std::move(okCallback);
    _cancelCallback = std::move(cancelCallback);
}

void CalendarUIHandler::OnDaySelected(core::DateTime date) {
    _currentValue = date;
}

void CalendarUIHandler::OnSave() {
    // Moved into a local and both members cleared, so a second click before the popup is gone
    // calls nothing.
    const OkCallback ok = std::move(_okCallback);
    _okCallback = nullptr;
    _cancelCallback = nullptr;
    // The window is given up before the callback runs, so the callback can already open the next
    // calendar: CalendarManager ignores a popup that is being destroyed.
    DestroyWindow();
    if (ok) {
        ok(_currentValue);
    }
}

void CalendarUIHandler::OnCancel() {
    // Same order as in OnSave; here the save callback is dropped without being called.
    const auto cancel = std::move(_cancelCallback);
    _okCallback = nullptr;
    _cancelCallback = nullptr;
    DestroyWindow();
    if (cancel) {
        cancel();
    }
}

CalendarUIHandler* CalendarManager::Show(CalendarUIHandler::OkCallback okCallback,
                                         std::optional<core::DateTime> preset,
                                         std::function<void(CalendarControl&)> configure,
                                         std::function<void()> cancelCallback) {
    // A popup that is being destroyed (saved or cancelled this frame) no longer counts.
    if (CalendarUIHandler* open = _current.Get(); open != nullptr && !open->sceneObject().isDestroyed()) {
        core::Logger().LogWarning("Tried to create 2nd instance of calendar popup!");
        // The open popup stays as it is, and neither of the new callbacks will be called.
        return nullptr;
    }
    // Has to come before Instantiate, which looks the popup up by its template path.
    RegisterDialogTemplates();
    auto* handler = engine::Templates::Instantiate<CalendarUIHandler>(TemplatePath, ScreenCanvasObject());
    _current = handler;
    handler->Show(std::move(okCallback), preset, std::move(cancelCallback));
    // Runs after the preset is set, so it works on a filled control and can still change the mode
    // or the value.
    if (configure) {
        configure(handler->calendar);
    }
    return handler;
}

CalendarShower::CalendarShower(QLineEdit* field, CalendarManager& calendars)
    : _field(field), _calendars(calendars) {
    // The filter belongs to the field and may live longer than this component, so the token is
    // checked before `this` is used.
    field->installEventFilter(new ClickFilter(field, [this, alive = lifetimeToken()] {
        if (!alive.expired()) {
            Show();
        }
    }));
}

void CalendarShower::Show() {
    if (!_field) {
        return;
    }
    // Text that does not match Format, an empty field included, opens the calendar at today's
    // date.
    const auto parsed = core::DateTime::TryParseExact(_field->text().toStdString(), Format);
    // Keeps the parsed ticks and only marks them as local time.
    const core::DateTime preset =
        parsed ? core::DateTime(parsed->Ticks(), core::DateTimeKind::Local) : core::DateTime::Today();
    _calendars.Show(
        [this, alive = lifetimeToken()](core::DateTime date) {
            if (!alive.expired()) {
                SetValue(date);
            }
        },
        preset,
        [](CalendarControl& control) { control.SetSelectionMode(CalendarControl::SelectionMode::Date); });
}

// Uses the same Format that Show parses, so the next click opens the calendar at the saved date.
// setText raises the field's textChanged, but neither textEdited nor editingFinished.
void CalendarShower::SetValue(core::DateTime date) {
    if (_field) {
        _field->setText(QString::fromStdString(date.ToString(Format)));
    }
}

}  // namespace qzr::shell
