#pragma once

// The full-screen overlay that covers the application during long work: a progress bar, a text and an
// optional cancel button, with progress counted in steps and sub-steps. Class-wide; it works on the
// widgets of the main screen found by name ("LoadingCanvas", "LoadingBackgroundPanel",
// "LoadingProgressBar", "LoadingText" and the canvas's "CancelButton").

#include <string>

#include "core/messages/Event.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace qzr::shell {

class LoadingScreen {
public:
    LoadingScreen() = delete;

    // Makes the overlay's widgets under `parent`, covering it, hidden.
    static QWidget* CreateLoadingCanvas(QWidget* parent);

    // True while the loading canvas exists and is shown.
    static bool Enabled();
    // Resets the step count and hides the cancel button, also when the value does not change.
    static void SetEnabled(bool value);
    static float Progress() { return _progress; }
    // The bar's horizontal share, 0 to 1.
    static void SetProgress(float value);
    static const std::string& Text() { return _text; }
    static void SetText(std::string value);

    static QPushButton* CancelButton();
    static QWidget* LoadingCanvas();
    static QWidget* BackgroundPanel();
    static QProgressBar* LoadingBar();
    static QLabel* ProgressText();

    static void InitialiseSteps(int allSteps, int expectedSubSteps = 0);
    static void NextStep();
    static void NextSubStep();

    static core::Event<bool>& OnEnabledChanged();

    static int AllSteps() { return _allSteps; }
    static int ExpectedSubSteps() { return _expectedSubSteps; }

private:
    static inline float _progress = 0.0F;
    static inline std::string _text;
    static inline int _allSteps = 0;
    static inline int _currentStep = 0;
    static inline int _currentSubStep = 0;
    static inline int _expectedSubSteps = 0;
    static constexpr float _smoothingFactor = 0.2F;
};

}  // namespace qzr::shell
