#pragma once

// One condition of the ticket filter on a template property: the property's name, a comparison and a
// value, typed by the property's kind (an input field, or a searchable list for code lists).

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "remote/workflow/WorkflowDtos.h"

namespace qzr::remote::workflow {
class WorkflowDataAccess;
}

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qzr::remote::ui {

using workflow::LooseValue;
using workflow::PropertyType;
using FilterOperator = workflow::PropertyFilterDto::Operators;

struct CodeListChoice {
    std::int32_t Id = 0;
    std::string Value;
};

// The value of `text` for a property of kind `type`: whole numbers (32 bits) and decimals read in `locale`,
// dates written "yyyy-MM-dd HH:mm:ss" in `zone` and returned in UTC, any other kind the text itself. Null
// when the text does not parse as the property's kind.
LooseValue ParseFilterText(PropertyType type, const QString& text, const QLocale& locale,
                           const QTimeZone& zone);

class FilterProperty : public QWidget {
    Q_OBJECT

public:
    // `choices` fill the list of a code list property (ignored for the other kinds).
    FilterProperty(workflow::TemplateProperty property, const std::vector<CodeListChoice>& choices,
                   QWidget* parent = nullptr);

    const workflow::TemplateProperty& Property() const { return _property; }
    // The property the row filters on: its name shows, and its kind reads the value.
    void SetProperty(workflow::TemplateProperty property);
    // The entries of a code list row's list (nothing picked).
    void SetChoices(const std::vector<CodeListChoice>& choices);
    FilterOperator Mode = FilterOperator::Equal;

    QString Name() const;
    void SetName(const QString& name);
    // Null when the text does not parse as the property's kind or no entry is picked.
    LooseValue GetValue() const;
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
    workflow::TemplateProperty _property;
};

// The filter rows of the property types, made from their templates.
class WorkflowPropertyFilterFactory {
public:
    // The row of the type's template, its property not yet set (a base::NotImplementedError for a type
    // without a template).
    static std::unique_ptr<FilterProperty> Create(workflow::PropertyType type);
    // The row's list becomes the entries of the code list, from the workflow server client `client`
    // (none: no entries).
    static void FillDropdown(const workflow::WorkflowDataAccess* client, std::int32_t codeListId,
                             FilterProperty& row);
};

}  // namespace qzr::remote::ui
