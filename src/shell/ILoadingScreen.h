#pragma once

#include <string>

namespace qzr::shell {

// The loading overlay as code without widgets drives it (the start-up, importers): the shell registers
// its loading screen under this interface in the service locator.
class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    // Showing or hiding resets the step count: announce the steps after showing it.
    virtual void SetEnabled(bool value) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetText(std::string text) = 0;
    // The bar's share done, from 0 to 1, for a caller that measures its own progress.
    virtual void SetProgress(float value) = 0;
    virtual void InitialiseSteps(int allSteps, int expectedSubSteps = 0) = 0;
    virtual void NextStep() = 0;
    virtual void NextSubStep() = 0;
};

}  // namespace qzr::shell
