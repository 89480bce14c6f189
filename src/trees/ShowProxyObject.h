#pragma once

// The common part of the objects that stand for the shown state of what hangs below them (the model
// root and folders): their own shown flag, the summary of their children's shown states and the event
// that reports a change of that summary. Each kind says how it shows or hides its children.

#include "trees/BaseQZRObject.h"

namespace qzr::trees {

class ShowProxyObject : public BaseQZRObject, public IShowable, public IShowProxy {
public:
    bool Shown() const override { return _shown; }
    void SetShown(bool value) override { _shown = value; }
    bool CurrentlyShowable() const override { return true; }

    ShownStatuses ShownStatus() const override { return _shownStatus; }
    void SetShownStatus(ShownStatuses status) override { _shownStatus = status; }
    ShownStatusEvent& OnReportStatus() override { return _onReportStatus; }

protected:
    ShowProxyObject() = default;
    void SetQuickActionTypes() override { AddQuickAction(ActionTypes::ShowProxy); }

    ShownStatuses _shownStatus = ShownStatuses::None;
    ShownStatusEvent _onReportStatus;
    bool _shown = false;
};

}  // namespace qzr::trees
