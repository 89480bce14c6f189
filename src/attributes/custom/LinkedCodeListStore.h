#pragma once

// Who follows the changes made in a panel to the attributes that restrict a linked code list: the row of
// a successor attribute registers under its predecessor's name, and the row whose value the user changed
// tells every row registered under its own name.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qzr::attributes {

class CustomAttributeStore;

class LinkedCodeListStore {
public:
    struct Registration {
        std::string AttributeKey;
        std::function<void(const std::string&)> CallbackAction;
    };

    explicit LinkedCodeListStore(CustomAttributeStore& store) : _store(&store) {}
    LinkedCodeListStore(const LinkedCodeListStore&) = delete;
    LinkedCodeListStore& operator=(const LinkedCodeListStore&) = delete;

    CustomAttributeStore& Store() const { return *_store; }
    std::shared_ptr<Registration> Register(std::string attributeKey,
                                           std::function<void(const std::string&)> callback);
    void Deregister(const std::shared_ptr<Registration>& registration);
    // Calls, with the key, every registration whose key equals it ignoring letter case. The callbacks are
    // taken first, so they may register and deregister.
    void Notify(const std::string& changerAttributeKey);

private:
    CustomAttributeStore* _store;
    std::vector<std::shared_ptr<Registration>> _valueChangeRegistrations;
};

}  // namespace qzr::attributes
