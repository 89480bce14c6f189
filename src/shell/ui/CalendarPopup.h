#pragma once

// The date picker: a calendar with Save and Cancel on the screen canvas, opened with a preset date and
// handing the chosen one to its caller. One at a time. CalendarShower opens it from a date field and
// writes the chosen date back in the field's format.

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "core/time/DateTime.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "shell/ui/WidgetComponent.h"

class QCalendarWidget;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace qzr::shell {

// The calendar control: a month view and, unless set to dates only, the time of day.
class CalendarControl {
public:
    enum class SelectionMode { Date, DateTime };

    QCalendarWidget* Month = nullptr;
    QTimeEdit* Time = nullptr;
    void SetSelectionMode(SelectionMode mode);
    SelectionMode Mode() const { return _mode; }
    core::DateTime Value() const;
    void SetValue(core::DateTime value);

private:
    SelectionMode _mode = SelectionMode::DateTime;
};

class CalendarUIHandler : public WidgetComponent {
public:
    using OkCallback = std::function<void(core::DateTime date)>;

    CalendarUIHandler();

    CalendarControl calendar;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QWidget* Panel = nullptr;

    void Show(OkCallback okCallback, std::optional<core::DateTime> preset,
              std::function<void()> cancelCallback);
    void OnDaySelected(core::DateTime date);
    void OnSave();
    void OnCancel();
    core::DateTime CurrentValue() const { return _currentValue; }

private:
    OkCallback _okCallback;
    std::function<void()> _cancelCallback;
    core::DateTime _currentValue;
};

class CalendarManager {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/CalendarPopup";

    // A second popup while one is open logs "Tried to create 2nd instance of calendar popup!" and opens
    // nothing (null).
    CalendarUIHandler* Show(CalendarUIHandler::OkCallback okCallback,
                            std::optional<core::DateTime> preset = {},
                            std::function<void(CalendarControl&)> configure = {},
                            std::function<void()> cancelCallback = {});
    CalendarUIHandler* Current() const { return _current.Get(); }

private:
    engine::Ref<CalendarUIHandler> _current;
};

// On a date field: a click opens the calendar of `calendars`, which outlives the component, on the field's
// date (today when it holds none) and the chosen day is written back in Format.
class CalendarShower : public engine::Component {
public:
    CalendarShower(QLineEdit* field, CalendarManager& calendars);

    std::string Format = "yyyy-MM-dd";
    void Show();
    void SetValue(core::DateTime date);

private:
    QPointer<QLineEdit> _field;
    CalendarManager& _calendars;
};

}  // namespace qzr::shell
