/*
 * Builds the overlay for long work and turns progress reports into a bar position. The widgets are
 * not passed around: each accessor finds its widget by object name and keeps it in a guarded
 * pointer, so the setters still record their values when no overlay exists. Step counts, text and
 * progress are shared class-wide. SetEnabled clears the step counts, so InitialiseSteps belongs
 * after it; NextStep and NextSubStep then work out a fraction and pass it to SetProgress.
 */
#include "shell/ui/LoadingScreen.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

class LoadingCanvasWidget : public QWidget {
public:
    explicit LoadingCanvasWidget(QWidget* parent) : QWidget(parent) {}

protected:
    // An alpha of 215 out of 255 leaves the screen beneath faintly visible, at about 16 percent.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(20, 28, 40, 215));
    }
    // The overlay takes every click, so nothing beneath it is touched while it shows.
    void mousePressEvent(QMouseEvent*) override {}
};

// A widget of the main screen by name, kept once found and looked up again once it is gone.
template <class T>
T* Found(QPointer<T>& cache, const char* name) {
    // A QPointer turns null when its widget is destroyed, which is what starts a new search. A
    // top-level widget of the right name but the wrong type leaves the cache empty, and the search
    // goes on with the next one.
    if (!cache) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name) {
                cache = qobject_cast<T*>(top);
            } else if (T* w = top->findChild<T*>(name)) {
                cache = w;
            }
            if (cache) {
                break;
            }
        }
    }
    return cache.data();
}

QPointer<QWidget> canvas;
QPointer<QWidget> panel;
QPointer<QProgressBar> bar;
QPointer<QLabel> text;
QPointer<QPushButton> cancel;

}  // namespace

// The object names set here are the ones the accessors search for, so a name changed in one place
// must be changed in the other. The widgets belong to the parent through Qt's ownership.
QWidget* LoadingScreen::CreateLoadingCanvas(QWidget* parent) {
    auto* root = new LoadingCanvasWidget(parent);
    root->setObjectName("LoadingCanvas");
    auto* outer = new QVBoxLayout(root);
    auto* background = new QWidget(root);
    background->setObjectName("LoadingBackgroundPanel");
    background->setMaximumWidth(520);
    auto* layout = new QVBoxLayout(background);
    auto* label = new QLabel(background);
    label->setObjectName("LoadingText");
    // Plain text keeps Qt from reading markup into a message that happens to contain tags.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: white; font-size: 14pt;");
    auto* progress = new QProgressBar(background);
    progress->setObjectName("LoadingProgressBar");
    // SetProgress multiplies by the same 1000, so the two must change together.
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setMinimumWidth(360);
    auto* button = new QPushButton(root);
    BindText(button, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_Cancel);
    button->setObjectName("CancelButton");
    button->hide();
    layout->addWidget(label);
    layout->addWidget(progress);
    outer->addStretch(1);
    outer->addWidget(background, 0, Qt::AlignHCenter);
    outer->addWidget(button, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    StretchOverParent(root);
    root->hide();
    return root;
}

QWidget* LoadingScreen::LoadingCanvas() {
    return Found(canvas, "LoadingCanvas");
}

QWidget* LoadingScreen::BackgroundPanel() {
    return Found(panel, "LoadingBackgroundPanel");
}

QProgressBar* LoadingScreen::LoadingBar() {
    return Found(bar, "LoadingProgressBar");
}

QLabel* LoadingScreen::ProgressText() {
    return Found(text, "LoadingText");
}

// Searched under the canvas alone, unlike the other widgets, so a button of the same name in
// another window is not picked up.
QPushButton* LoadingScreen::CancelButton() {
    if (!cancel) {
        if (QWidget* root = LoadingCanvas()) {
            cancel = root->findChild<QPushButton*>("CancelButton");
        }
    }
    return cancel.data();
}

core::Event<bool>& LoadingScreen::OnEnabledChanged() {
    static core::Event<bool> event;
    return event;
}

bool LoadingScreen::Enabled() {
    QWidget* root = LoadingCanvas();
    // isHidden looks at the overlay's own state, whereas isVisible would also be false while the
    // window around it is not shown.
    return root != nullptr && !root->isHidden();
}

void LoadingScreen::SetEnabled(bool value) {
    _allSteps = 0;
    _currentStep = 0;
    QWidget* root = LoadingCanvas();
    if (root == nullptr) {
        return;
    }
    // Read before the visibility changes, so that listeners hear of real changes and not of
    // repeated calls.
    const bool was = Enabled();
    if (QPushButton* button = CancelButton()) {
        button->hide();
    }
    root->setVisible(value);
    if (value) {
        root->raise();
    }
    if (value != was) {
        OnEnabledChanged().Invoke(value);
    }
}

// The value is stored as given and clamped just for the bar: 1.5 is kept as 1.5 but shown as 1000,
// and 0.375 is shown as 375.
void LoadingScreen::SetProgress(float value) {
    _progress = value;
    if (QProgressBar* progress = LoadingBar()) {
        progress->setValue(static_cast<int>(std::lround(std::clamp(value, 0.0F, 1.0F) * 1000.0F)));
    }
}

void LoadingScreen::SetText(std::string value) {
    _text = std::move(value);
    if (QLabel* label = ProgressText()) {
        label->setText(QString::fromStdString(_text));
    }
}

void LoadingScreen::InitialiseSteps(int allSteps, int expectedSubSteps) {
    _allSteps = allSteps;
    _currentStep = 0;
    _expectedSubSteps = expectedSubSteps;
    _currentSubStep = 0;
    SetProgress(0.0F);
}

void LoadingScreen::NextStep() {
    _currentStep += 1;
    // The total grows when more steps arrive than were announced, which keeps the fraction at 1 or
    // below and the divisor above zero. With no steps announced, the first call gives 1/1.
    if (_currentStep > _allSteps) {
        _allSteps = _currentStep;
    }
    // 0.2 x expected + 0.8 x done, truncated, in whole numbers so that 0.2 x 5 + 0.8 x 5 stays 5.
    static_assert(_smoothingFactor == 0.2F);
    // An estimate of 10 with 5 sub-steps done becomes (10 + 20) / 5 = 6, which serves the next
    // step.
    _expectedSubSteps = (_expectedSubSteps + 4 * _currentSubStep) / 5;
    _currentSubStep = 0;
    SetProgress(static_cast<float>(_currentStep) / static_cast<float>(_allSteps));
}

void LoadingScreen::NextSubStep() {
    _currentSubStep += 1;
    // At least one sub-step is assumed to be outstanding, so the share approaches the end of the
    // step without reaching it. In step 1 of 4 with no estimate, the first sub-step gives 1/2/4 +
    // 1/4 = 0.375.
    const int expected = std::max(_expectedSubSteps, _currentSubStep + 1);
    // Before the first step the raised estimate is kept, and NextStep starts its smoothing from
    // it. Later it counts for this call alone.
    if (_currentStep < 1) {
        _expectedSubSteps = expected;
    }
    // Sub-steps before any step was announced count against one step rather than dividing by zero.
    const double all = std::max(_allSteps, 1);
    const double progress =
        std::min({static_cast<double>(_currentSubStep) / expected / all + _currentStep / all,
                  (_currentStep + 1) / all, 1.0});
    SetProgress(static_cast<float>(progress));
}

}  // namespace qzr::shell
