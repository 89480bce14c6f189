/*
 * Binds a dock panel to a site-camera client and a sphere controller, and brings it up to date
 * when either reports a change. The pair arrives through the initialization observers or is
 * fetched when the projection-sphere GUI state changes; both ways lead to SetControllers, which
 * swaps the event subscriptions. Button clicks leave the widgets alone: they call the client,
 * whose login and date events come back to UpdateUiState, where visibility and text are set from
 * the current state. The helpers at the top convert between chrono time points and the calendar's
 * field-based dates.
 */
#include "tools/ui/ZuviverOruzizUiHandler.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <string>

#include "base/Errors.h"
#include "core/services/InitializationObserver.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/DateTime.h"
#include "shell/ui/CalendarPopup.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/sitecameras/Controller.h"
#include "tools/sitecameras/ZuviverOruzizProjectionSphere.h"

namespace qzr::tools::zuviveroruziz {

namespace {

using namespace std::chrono;

core::DateTime ToCalendar(DateTime value) {
    // floor rounds towards the past, so the time of day stays between 0 and 24 hours even before
    // 1970, where a truncating cast would pick the following day and leave it negative.
    const sys_days day = floor<days>(value);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(value - day);
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count()),
            core::DateTimeKind::Utc};
}

// The picked values taken as UTC, without conversion; fractions of a second dropped.
DateTime FromCalendar(const core::DateTime& value) {
    const year_month_day date{year(value.Year()), month(static_cast<unsigned>(value.Month())),
                              day(static_cast<unsigned>(value.Day()))};
    return DateTime(sys_days(date)) + hours(value.Hour()) + minutes(value.Minute()) + seconds(value.Second());
}

// Calendar months: from 31 January one month on is the last day of February.
DateTime AddMonths(DateTime value, int count) {
    const sys_days day = floor<days>(value);
    const auto timeOfDay = value - day;
    // Adding months keeps the day number, so 2021-01-31 plus 1 gives 2021-02-31, which is not ok()
    // and is cut back to 2021-02-28. The cut is not remembered: a step back from there lands on 28
    // January, not on the 31st.
    year_month_day date = year_month_day(day) + months(count);
    if (!date.ok()) {
        date = year_month_day(date.year() / date.month() / last);
    }
    return DateTime(sys_days(date)) + timeOfDay;
}

// The parent owns the button, as Qt deletes child widgets with their parent, so callers keep plain
// pointers.
QPushButton* Button(const char* name, const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}

}  // namespace

UiHandler::UiHandler(QWidget* parent, UiHandlerServices services)
    : QDockWidget(tr("Site camera"), parent), _services(std::move(services)) {
    // QMainWindow saves and restores dock places by object name, so a new name here would orphan a
    // saved layout.
    setObjectName("ZuviverOruzizDock");
    ZuviverOruzizPanel = new QWidget(this);
    ZuviverOruzizPanel->setObjectName("ZuviverOruzizPanel");
    auto* layout = new QVBoxLayout(ZuviverOruzizPanel);
    DateText = new QLabel(ZuviverOruzizPanel);
    DateText->setObjectName("DateText");
    DateText->setAlignment(Qt::AlignCenter);
    layout->addWidget(DateText);
    auto* steps = new QHBoxLayout();
    PreviousMonthButton = Button("PreviousMonthButton", "<<<", tr("One month back"), ZuviverOruzizPanel);
    PreviousWeekButton = Button("PreviousWeekButton", "<<", tr("One week back"), ZuviverOruzizPanel);
    PreviousDayButton = Button("PreviousDayButton", "<", tr("One day back"), ZuviverOruzizPanel);
    NextDayButton = Button("NextDayButton", ">", tr("One day on"), ZuviverOruzizPanel);
    NextWeekButton = Button("NextWeekButton", ">>", tr("One week on"), ZuviverOruzizPanel);
    NextMonthButton = Button("NextMonthButton", ">>>", tr("One month on"), ZuviverOruzizPanel);
    for (QPushButton* button : {PreviousMonthButton, PreviousWeekButton, PreviousDayButton, NextDayButton,
                                NextWeekButton, NextMonthButton}) {
        steps->addWidget(button);
    }
    layout->addLayout(steps);
    DateSelectButton = Button("DateSelectButton", tr("Choose date"), tr("Pick the date in the calendar"),
                              ZuviverOruzizPanel);
    layout->addWidget(DateSelectButton);
    LoginButton =
        Button("LoginButton", tr("Log in"), tr("Log in to the site-camera service"), ZuviverOruzizPanel);
    layout->addWidget(LoginButton);
    layout->addStretch(1);
    setWidget(ZuviverOruzizPanel);

    connect(DateSelectButton, &QPushButton::clicked, this, [this] { OnDateSelect(); });
    connect(LoginButton, &QPushButton::clicked, this, [this] { OnLogin(); });
    // The slot copies direction and type, because it runs long after this helper's parameters are
    // gone.
    const auto step = [this](QPushButton* button, DateChangeDirection direction, DateChangeType type) {
        connect(button, &QPushButton::clicked, this,
                [this, direction, type] { OnDateChangeButtonClick(direction, type); });
    };
    step(PreviousMonthButton, DateChangeDirection::Previous, DateChangeType::Month);
    step(PreviousWeekButton, DateChangeDirection::Previous, DateChangeType::Week);
    step(PreviousDayButton, DateChangeDirection::Previous, DateChangeType::Day);
    step(NextMonthButton, DateChangeDirection::Next, DateChangeType::Month);
    step(NextWeekButton, DateChangeDirection::Next, DateChangeType::Week);
    step(NextDayButton, DateChangeDirection::Next, DateChangeType::Day);

    // Nested so that SetControllers is reached once both components have been reported. The inner
    // callback may come later than the outer one, so it holds the controller through a Ref and
    // looks it up again; a null result makes SetControllers do nothing.
    core::InitializationObserver::Observe<Controller>(
        [this](Controller* controller) {
            core::InitializationObserver::Observe<ProjectionSphereController>(
                [this, controller = engine::Ref<Controller>(controller)](
                    ProjectionSphereController* spheres) { SetControllers(controller.Get(), spheres); },
                _lifetime.Token());
        },
        _lifetime.Token());
    // The second way to a binding: a change of this key fetches the pair from the services if
    // either half is missing, and refreshes the panel in any case.
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::ProjectionSphereShowUi) {
                FindControllers();
            }
        },
        _lifetime.Token());
    // With nothing bound yet this hides the dock, so it does not show up empty at start.
    UpdateUiState();
}

// The GUI-state handler captures this object, so it is unsubscribed before the members go. The
// controllers' events were subscribed without the lifetime token, which leaves Unbind as the place
// that drops them.
UiHandler::~UiHandler() {
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
    }
    _lifetime.End();
    Unbind();
}

void UiHandler::FindControllers() {
    if (_controller.Get() == nullptr || _sphereController.Get() == nullptr) {
        SetControllers(_services.SiteCameras ? _services.SiteCameras() : nullptr,
                       _services.Spheres ? _services.Spheres() : nullptr);
    }
    UpdateUiState();
}

// A token belongs to the object that issued it, so each is given back to the controller still
// bound, before the references are cleared. If a controller is already gone, its token is just
// forgotten. Clearing the tokens makes a second call harmless.
void UiHandler::Unbind() {
    if (Controller* controller = _controller.Get()) {
        if (_loggedInToken) {
            controller->OnLoggedInChanged.Unsubscribe(*_loggedInToken);
        }
        if (_dateToken) {
            controller->OnActiveDateChanged.Unsubscribe(*_dateToken);
        }
    }
    if (ProjectionSphereController* spheres = _sphereController.Get();
        spheres != nullptr && _activeSphereToken) {
        spheres->OnActiveSphereChanged.Unsubscribe(*_activeSphereToken);
    }
    _loggedInToken.reset();
    _dateToken.reset();
    _activeSphereToken.reset();
    _controller = {};
    _sphereController = {};
}

// Takes the pair whole or not at all: with either missing, the present binding stays as it is.
void UiHandler::SetControllers(Controller* controller, ProjectionSphereController* sphereController) {
    if (controller == nullptr || sphereController == nullptr) {
        return;
    }
    // The observers and FindControllers can deliver the same pair; returning here keeps the
    // existing subscriptions instead of renewing them.
    if (controller == _controller.Get() && sphereController == _sphereController.Get()) {
        return;
    }
    // Has to run before the references are overwritten, since it unsubscribes through them. It
    // drops both halves even if just one of them changed.
    Unbind();
    _controller = controller;
    _sphereController = sphereController;
    _activeSphereToken =
        sphereController->OnActiveSphereChanged.Subscribe([this](ProjectionSphere*) { UpdateUiState(); });
    _loggedInToken = controller->OnLoggedInChanged.Subscribe([this](bool) { UpdateUiState(); });
    _dateToken = controller->OnActiveDateChanged.Subscribe([this](DateTime) { UpdateUiState(); });
    UpdateUiState();
}

void UiHandler::OnLogin() {
    if (Controller* controller = _controller.Get()) {
        controller->TryLogin();
    }
}

void UiHandler::OnDateSelect() {
    Controller* controller = _controller.Get();
    shell::CalendarManager* calendar = _services.Calendar ? _services.Calendar() : nullptr;
    if (controller == nullptr || calendar == nullptr) {
        return;
    }
    // The pick may come after the model has changed, so the callback holds the controller the
    // calendar was opened for rather than the panel. The date goes to that controller, or nowhere
    // if it is gone.
    calendar->Show(
        [controller = engine::Ref<Controller>(controller)](core::DateTime picked) {
            if (Controller* c = controller.Get()) {
                c->SetActiveDate(FromCalendar(picked));
            }
        },
        ToCalendar(controller->ActiveDate()));
}

void UiHandler::OnDateChangeButtonClick(DateChangeDirection direction, DateChangeType type) {
    // An enum class can hold a cast value outside its names. The check comes before the controller
    // lookup, so a bad value raises even while nothing is bound.
    if (direction != DateChangeDirection::Previous && direction != DateChangeDirection::Next) {
        throw base::ArgumentOutOfRangeError("direction");
    }
    if (type != DateChangeType::Day && type != DateChangeType::Week && type != DateChangeType::Month) {
        throw base::ArgumentOutOfRangeError("type");
    }
    Controller* controller = _controller.Get();
    if (controller == nullptr) {
        return;
    }
    const int step = direction == DateChangeDirection::Next ? 1 : -1;
    // Steps count from the active date, which a loaded photograph may have moved: a day back from
    // 5 May asks for 4 May, but if the photograph of 3 May is shown instead, the next step back
    // asks for 2 May.
    const DateTime now = controller->ActiveDate();
    DateTime next = now;
    switch (type) {
        case DateChangeType::Month:
            next = AddMonths(now, step);
            break;
        case DateChangeType::Week:
            next = now + days(7 * step);
            break;
        case DateChangeType::Day:
            next = now + days(step);
            break;
    }
    controller->SetActiveDate(next);
}

void UiHandler::UpdateUiState() {
    const Controller* controller = _controller.Get();
    const ProjectionSphereController* spheres = _sphereController.Get();
    // The cast gives null both for no active sphere and for a sphere of another kind, so either
    // hides the panel.
    const bool shown = controller != nullptr && spheres != nullptr &&
                       dynamic_cast<const ZuviverOruzizProjectionSphere*>(spheres->ActiveSphere()) != nullptr;
    setVisible(shown);
    // Leaves before controller is used, as it may be null here. The buttons and the text keep
    // their old state until the panel is next shown and they are set again.
    if (!shown) {
        return;
    }
    const bool loggedIn = controller->IsLoggedIn();
    for (QPushButton* button : {DateSelectButton, PreviousMonthButton, PreviousWeekButton, PreviousDayButton,
                                NextMonthButton, NextWeekButton, NextDayButton}) {
        button->setVisible(loggedIn);
    }
    LoginButton->setVisible(!loggedIn);
    DateText->setVisible(loggedIn);
    if (loggedIn) {
        DateText->setText(QString::fromStdString(ToCalendar(controller->ActiveDate()).ToString("g")));
    }
}

}  // namespace qzr::tools::zuviveroruziz
