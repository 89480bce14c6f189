#pragma once

// The settings dropdown through which the user picks the render quality level. It lists the levels by
// name and follows the GUI state key RenderQualityLevel, whoever changes it; showing a value never writes
// it back.

#include <QObject>
#include <functional>
#include <vector>

#include "core/messages/Lifetime.h"
#include "model/render/QualityController.h"

class QComboBox;

namespace qzr::model::ui {

class RenderQualityLevelSettings final : public QObject {
    Q_OBJECT
public:
    // `dropdown` is the settings panel's; it must outlive this handler. A pick sets the level of the
    // quality controller that `quality` answers when it is made (none: only the GUI state follows).
    using QualitySource = std::function<render::QualityController*()>;
    RenderQualityLevelSettings(QComboBox* dropdown, QualitySource quality, QObject* parent = nullptr);
    ~RenderQualityLevelSettings() override;

    QComboBox* Dropdown() const { return _dropdown; }
    // Selects the level's option without writing it to the quality controller.
    void SetValueSilently(render::QualityController::QualityLevel level);

private:
    void OnValueChanged(int index);
    void Listen();

    QComboBox* _dropdown;
    QualitySource _quality;
    std::vector<render::QualityController::QualityLevel> _qualityLevels;
    QMetaObject::Connection _connection;
    core::Lifetime _lifetime;
};

}  // namespace qzr::model::ui
