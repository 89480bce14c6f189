#pragma once

// The label of the sheet menu's sketch group that names the sketch open for editing and its sheet, in the
// colour of the sketch's layer. Registered in the service locator; the layers and the object tree keep
// it up to date.

#include <memory>
#include <string>

#include <QPointer>

#include <functional>

#include "engine/scene/Component.h"
#include "pid/sketch/SorviPidLayerManager.h"

class QLabel;

namespace qzr::pid {
class SorviPidController;
}

namespace qzr::annotations {

class PIDSketchObject;

class DisplayActiveLayer final : public engine::Component, public pid::sketch::IActiveLayerDisplay {
public:
    // `viewer`: the P&ID viewer (none while there is no model), which names the sketch's sheet once known.
    DisplayActiveLayer(QLabel* label, std::function<pid::SorviPidController*()> viewer);
    ~DisplayActiveLayer() override;

    // The sketch's (or else the sketch open for editing's) name, "PIDSketch" when it has none, followed
    // by its sheet in brackets; `text` unchanged without a sketch.
    static std::string AddPIDSketchName(const std::string& text,
                                        const std::shared_ptr<PIDSketchObject>& pidSketchObject);

    void UpdateActiveLayer(pid::sketch::SorviPidLayerItem* layer) override;
    void UpdatePIDSketchObject(pid::sketch::SorviPidLayerItem* layer, const std::string& objectName,
                               const std::string& drawingName) override;
    std::string Text() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetColour(const pid::sketch::SorviPidLayerItem* layer);

    QPointer<QLabel> _label;
    std::function<pid::SorviPidController*()> _viewer;
    bool _registered = false;
};

}  // namespace qzr::annotations
