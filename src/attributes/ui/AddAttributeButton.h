#pragma once

// The last row of the attributes panel while the selection holds objects of the user's own (sketch items,
// sheet objects, sprayed surfaces, points of interest): a name field, a value field and an add button that
// give each of those objects a new attribute of that name and value, which the user may delete again.
// Return in the value field adds too; an empty name adds nothing; both texts lose their surrounding blanks.

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"

class QLineEdit;
class QPushButton;

namespace qzr::attributes {

class AddAttributeButton final : public QWidget {
    Q_OBJECT
public:
    using AddAction = std::function<void(const std::string& attributeKey, const std::string& attributeValue)>;

    AddAttributeButton(QWidget* parent, AddAction addAttributeAction);

    QLineEdit* AttributeKey;
    QLineEdit* AttributeValue;
    QPushButton* AddButton;

    // Hands the trimmed name and value to the action unless the name is empty.
    void AddAttribute();

    // Whether the selection's objects of these sources get the row.
    static bool TakesAttributes(model::elements::ElementSource source);

private:
    AddAction _addAttributeAction;
};

// Gives each element that `repository` holds and that has no attribute `key` yet a new deletable attribute
// of that value; the number of elements that got it. An element the repository does not know is skipped
// (after its warning).
std::size_t AddAttributeToElements(ChangeableAttributeRepository& repository,
                                   const std::vector<ElementIdentifier>& elements, const std::string& key,
                                   const std::string& value);

}  // namespace qzr::attributes
