#pragma once

// One condition of the ticket filter on a template property: the property's name, a comparison and a
// value, typed by the property's kind (an input field, or a searchable list for code lists).

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QWidget>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/messages/Event.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qzr::remote::ui {

// The property kinds of a ticket template, by their numbers on the wire.
enum class PropertyKind : int { Unknown = 0, Text = 1, Integer = 2, Decimal = 3, Date = 4, CodeList = 5 };

// The comparisons of a property filter, by their numbers on the wire.
enum class FilterOperator : int { Equal = 0, Smaller = 1, Bigger = 2 };

// What a filter row needs of a template property.
struct FilterPropertyDefinition {
    std::string Key;
    std::string Name;
    int Type = 0;  // a PropertyKind number; numbers the program does not know filter as text
};

struct CodeListChoice {
    std::int32_t Id = 0;
    std::string Value;
};

// A row's value: nothing when the text does not parse as the property's kind or no entry is picked.
using FilterValue = std::variant<std::monostate, std::string, std::int32_t, double, QDateTime>;

// The value of `text` for a property of kind `type`: numbers read in `locale`, dates written
// "yyyy-MM-dd HH:mm:ss" in `zone` and returned in UTC, any other kind the text itself.
FilterValue ParseFilterText(int type, const QString& text, const QLocale& locale, const QTimeZone& zone);

class FilterProperty : public QWidget {
    Q_OBJECT

public:
    // `choices` fill the list of a code list property (ignored for the other kinds).
    FilterProperty(FilterPropertyDefinition property, const std::vector<CodeListChoice>& choices,
                   QWidget* parent = nullptr);

    const FilterPropertyDefinition& Property() const { return _property; }
    FilterOperator Mode = FilterOperator::Equal;

    QString Name() const;
    void SetName(const QString& name);
    FilterValue GetValue() const;
    void RemoveFilter();
    void SetFilterMode(int mode);

    // Raised with the row when its remove button is pressed.
    core::Event<FilterProperty&> OnRemoveFilter;

    // The culture and time zone values are read in (the user's by default).
    QLocale Locale;
    QTimeZone Zone = QTimeZone::systemTimeZone();

    QLabel* NameField = nullptr;
    QLineEdit* Text = nullptr;
    QComboBox* Dropdown = nullptr;
    QComboBox* ModeField = nullptr;
    QToolButton* RemoveButton = nullptr;

private:
    FilterPropertyDefinition _property;
};

}  // namespace qzr::remote::ui
