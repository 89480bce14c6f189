#pragma once

// The drop-downs of the mapping view: the mapping type, the orthogonal axis pinning (shown only for
// orthogonal mappings) and the pin colours, each kept in step with the mapping's pins both ways.

#include <QComboBox>

#include <functional>
#include <memory>
#include <string>

#include "tools/mapping/TwoDThreeDMappingMeasureController.h"

namespace qzr::tools {

// Holds the pins and the mapping while they live; none once they have gone.
class MappingDropdownBase {
protected:
    MappingDropdownBase(QComboBox& dropdown, TwoDThreeDMappingMeasureController& pins,
                        TwoDToThreeDController& mapping)
        : _dropdown(dropdown),
          _mappingController(&pins),
          _pinsLifetime(pins.Lifetime()),
          _mapping(&mapping),
          _mappingLifetime(mapping.Lifetime()) {}
    TwoDThreeDMappingMeasureController* Pins() const {
        return _pinsLifetime.expired() ? nullptr : _mappingController;
    }
    TwoDToThreeDController* Mapping() const { return _mappingLifetime.expired() ? nullptr : _mapping; }

    QComboBox& _dropdown;

private:
    TwoDThreeDMappingMeasureController* _mappingController;
    std::weak_ptr<void> _pinsLifetime;
    TwoDToThreeDController* _mapping;
    std::weak_ptr<void> _mappingLifetime;
};

class MappingTypeToDropdownMapper final : public MappingDropdownBase {
public:
    // `showMessage` tells the user why a type was refused.
    MappingTypeToDropdownMapper(QComboBox& dropdown, TwoDThreeDMappingMeasureController& pins,
                                TwoDToThreeDController& mapping,
                                std::function<void(const std::string&)> showMessage);
    ~MappingTypeToDropdownMapper();
    void ChangeDropdownValue(MappingType mappingType);
    void DropdownValueChanged();
    void InitMappingType(MappingType mappingType);

private:
    std::function<void(const std::string&)> _showMessage;
    core::Event<MappingType>::Token _token = 0;
};

class OrthogonalMappingAxisPinningToDropdownMapper final : public MappingDropdownBase {
public:
    OrthogonalMappingAxisPinningToDropdownMapper(QComboBox& dropdown,
                                                 TwoDThreeDMappingMeasureController& pins,
                                                 TwoDToThreeDController& mapping);
    ~OrthogonalMappingAxisPinningToDropdownMapper();
    void ChangeDropdownValue(OrthogonalMappingAxisPinning pinning);
    void MappingTypeChanged(MappingType mappingType);
    void SetActive(bool active) { _dropdown.setVisible(active); }
    void DropdownValueChanged();
    void InitMappingType(OrthogonalMappingAxisPinning pinning);

private:
    core::Event<OrthogonalMappingAxisPinning>::Token _pinningToken = 0;
    core::Event<MappingType>::Token _typeToken = 0;
};

class ColorToDropdownMapper final : public MappingDropdownBase {
public:
    ColorToDropdownMapper(QComboBox& dropdown, TwoDThreeDMappingMeasureController& pins,
                          TwoDToThreeDController& mapping);
    ~ColorToDropdownMapper();
    void ChangeDropdownValue(int index);
    void DropdownValueChanged();
    void InitColor(const math::types::Color& colour);

private:
    core::Event<int>::Token _token = 0;
};

}  // namespace qzr::tools
