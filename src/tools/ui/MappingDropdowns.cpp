/*
 * Fills three combo boxes and keeps them in step with the pins controller in both directions. A
 * change in the controller arrives through an event subscription and moves the box's index; a
 * change of the index runs DropdownValueChanged, which writes to the controller only when the two
 * differ, and that comparison ends the round trip. Row numbers are converted directly to enum
 * values or pin indexes, so the rows must be added in that order. Pins() and Mapping() give null
 * once their controller has gone, so their results are checked before use.
 */
#include "tools/ui/MappingDropdowns.h"

#include <QPixmap>

#include "shell/Texts.h"

namespace qzr::tools {

namespace {

template <typename Enum>
int Number(Enum value) {
    return static_cast<int>(value);
}

}  // namespace

// --- The mapping type -------------------------------------------------------------------------------------

MappingTypeToDropdownMapper::MappingTypeToDropdownMapper(QComboBox& dropdown,
                                                         TwoDThreeDMappingMeasureController& pins,
                                                         TwoDToThreeDController& mapping,
                                                         std::function<void(const std::string&)> showMessage)
    : MappingDropdownBase(dropdown, pins, mapping), _showMessage(std::move(showMessage)) {
    // The token is kept so that the destructor can withdraw the callback, which holds this
    // object's address.
    _token =
        pins.CurrentMappingTypeChanged.Subscribe([this](MappingType type) { ChangeDropdownValue(type); });
    QObject::connect(&_dropdown, &QComboBox::currentIndexChanged, &_dropdown,
                     [this] { DropdownValueChanged(); });
    // Adding the first row to an empty box moves its index from -1 to 0. With signals blocked this
    // does not reach DropdownValueChanged, where row 0 could be taken for the user's choice and
    // replace the controller's type.
    const QSignalBlocker quiet(&_dropdown);
    _dropdown.clear();
    for (const MappingType type : {MappingType::Picture, MappingType::Picture360, MappingType::Orthogonal}) {
        InitMappingType(type);
    }
    _dropdown.setCurrentIndex(Number(pins.CurrentMappingType()));
}

MappingTypeToDropdownMapper::~MappingTypeToDropdownMapper() {
    // The pins may have gone first, and their event with them; then there is nothing to
    // unsubscribe from.
    if (TwoDThreeDMappingMeasureController* pins = Pins()) {
        pins->CurrentMappingTypeChanged.Unsubscribe(_token);
    }
}

void MappingTypeToDropdownMapper::InitMappingType(MappingType mappingType) {
    // A value without a name still gets a row, with empty text, so the rows after it keep their
    // numbers.
    _dropdown.addItem(QString::fromUtf8(std::string(ToName(mappingType).value_or("")).c_str()));
}

void MappingTypeToDropdownMapper::ChangeDropdownValue(MappingType mappingType) {
    _dropdown.setCurrentIndex(Number(mappingType));
}

void MappingTypeToDropdownMapper::DropdownValueChanged() {
    TwoDThreeDMappingMeasureController* pins = Pins();
    TwoDToThreeDController* mapping = Mapping();
    // An index of -1 means that no row is selected, as in an emptied box, and must not be cast to
    // a type.
    if (pins == nullptr || mapping == nullptr || _dropdown.currentIndex() < 0) {
        return;
    }
    if (_dropdown.currentIndex() == Number(pins->CurrentMappingType())) {
        return;
    }
    // Putting the index back raises the signal again; the nested call finds box and pins equal and
    // returns, so the message appears once.
    if (mapping->CurrentActiveConfigHasMapping()) {
        // A stored mapping keeps its type.
        _dropdown.setCurrentIndex(Number(pins->CurrentMappingType()));
        if (_showMessage) {
            _showMessage(shell::Localize("Resources/Prefabs/UI/TXT_ChangeExistingMappingType"));
        }
        return;
    }
    pins->SetCurrentMappingType(static_cast<MappingType>(_dropdown.currentIndex()));
    mapping->UpdateVisibleBorderActive();
}

// --- The axis pinning -------------------------------------------------------------------------------------

OrthogonalMappingAxisPinningToDropdownMapper::OrthogonalMappingAxisPinningToDropdownMapper(
    QComboBox& dropdown, TwoDThreeDMappingMeasureController& pins, TwoDToThreeDController& mapping)
    : MappingDropdownBase(dropdown, pins, mapping) {
    _pinningToken = pins.CurrentOrthogonalMappingAxisPinningChanged.Subscribe(
        [this](OrthogonalMappingAxisPinning pinning) { ChangeDropdownValue(pinning); });
    // The mapping type leaves the rows here as they are; it decides whether the box is visible.
    _typeToken =
        pins.CurrentMappingTypeChanged.Subscribe([this](MappingType type) { MappingTypeChanged(type); });
    QObject::connect(&_dropdown, &QComboBox::currentIndexChanged, &_dropdown,
                     [this] { DropdownValueChanged(); });
    {
        const QSignalBlocker quiet(&_dropdown);
        _dropdown.clear();
        for (const OrthogonalMappingAxisPinning pinning :
             {OrthogonalMappingAxisPinning::None, OrthogonalMappingAxisPinning::XZ,
              OrthogonalMappingAxisPinning::YZ, OrthogonalMappingAxisPinning::XY}) {
            InitMappingType(pinning);
        }
        _dropdown.setCurrentIndex(Number(pins.CurrentOrthogonalMappingAxisPinning()));
    }
    // The event reports later changes, so the visibility for the present type is set by hand.
    SetActive(pins.CurrentMappingType() == MappingType::Orthogonal);
}

OrthogonalMappingAxisPinningToDropdownMapper::~OrthogonalMappingAxisPinningToDropdownMapper() {
    if (TwoDThreeDMappingMeasureController* pins = Pins()) {
        pins->CurrentOrthogonalMappingAxisPinningChanged.Unsubscribe(_pinningToken);
        pins->CurrentMappingTypeChanged.Unsubscribe(_typeToken);
    }
}

void OrthogonalMappingAxisPinningToDropdownMapper::InitMappingType(OrthogonalMappingAxisPinning pinning) {
    _dropdown.addItem(QString::fromUtf8(std::string(ToName(pinning).value_or("")).c_str()));
}

void OrthogonalMappingAxisPinningToDropdownMapper::ChangeDropdownValue(OrthogonalMappingAxisPinning pinning) {
    _dropdown.setCurrentIndex(Number(pinning));
    // The projections are refreshed even when the index was already right, because this step does
    // not depend on the box's signal.
    if (TwoDToThreeDController* mapping = Mapping()) {
        mapping->RefreshCurrentEditedProjections();
    }
}

void OrthogonalMappingAxisPinningToDropdownMapper::MappingTypeChanged(MappingType mappingType) {
    SetActive(mappingType == MappingType::Orthogonal);
}

void OrthogonalMappingAxisPinningToDropdownMapper::DropdownValueChanged() {
    TwoDThreeDMappingMeasureController* pins = Pins();
    if (pins == nullptr || _dropdown.currentIndex() < 0) {
        return;
    }
    if (_dropdown.currentIndex() != Number(pins->CurrentOrthogonalMappingAxisPinning())) {
        pins->SetCurrentOrthogonalMappingAxisPinning(
            static_cast<OrthogonalMappingAxisPinning>(_dropdown.currentIndex()));
    }
}

// --- The pin colours --------------------------------------------------------------------------------------

ColorToDropdownMapper::ColorToDropdownMapper(QComboBox& dropdown, TwoDThreeDMappingMeasureController& pins,
                                             TwoDToThreeDController& mapping)
    : MappingDropdownBase(dropdown, pins, mapping) {
    _token = pins.CurrentIndexChanged.Subscribe([this](int index) { ChangeDropdownValue(index); });
    QObject::connect(&_dropdown, &QComboBox::currentIndexChanged, &_dropdown,
                     [this] { DropdownValueChanged(); });
    const QSignalBlocker quiet(&_dropdown);
    _dropdown.clear();
    // Rows follow the order of pins.Colors, so a row number serves as a pin index.
    for (const math::types::Color& colour : pins.Colors) {
        InitColor(colour);
    }
    _dropdown.setCurrentIndex(pins.CurrentIndex());
}

ColorToDropdownMapper::~ColorToDropdownMapper() {
    if (TwoDThreeDMappingMeasureController* pins = Pins()) {
        pins->CurrentIndexChanged.Unsubscribe(_token);
    }
}

void ColorToDropdownMapper::InitColor(const math::types::Color& colour) {
    QPixmap swatch(16, 16);
    swatch.fill(QColor::fromRgbF(colour.r, colour.g, colour.b, colour.a));
    // The row has no text; the icon alone tells the colours apart.
    _dropdown.addItem(QIcon(swatch), QString());
}

void ColorToDropdownMapper::ChangeDropdownValue(int index) {
    _dropdown.setCurrentIndex(index);
    if (const TwoDThreeDMappingMeasureController* pins = Pins()) {
        const math::types::Color c = pins->GetColorForIndex(index);
        // name() gives the colour as #rrggbb without alpha, so a half-transparent red of (1, 0, 0,
        // 0.5) still draws a solid #ff0000 border.
        _dropdown.setStyleSheet(QStringLiteral("QComboBox { border: 2px solid %1; }")
                                    .arg(QColor::fromRgbF(c.r, c.g, c.b, c.a).name()));
    }
}

void ColorToDropdownMapper::DropdownValueChanged() {
    TwoDThreeDMappingMeasureController* pins = Pins();
    const int value = _dropdown.currentIndex();
    // When the pins already hold this index nothing below runs, so the two nodes are focused only
    // for a choice that is new to the pins.
    if (pins == nullptr || value < 0 || pins->CurrentIndex() == value) {
        return;
    }
    pins->SetCurrentIndex(value);
    pins->Focus2DNode(value);
    pins->Focus3DNode(value);
}

}  // namespace qzr::tools
