// The rows that follow a predecessor's change in a panel: by name in any letter case, and a row that an
// earlier row's callback removed (its editor went) is not called any more.
#include "attributes/custom/LinkedCodeListStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"

namespace qzr::attributes {
namespace {

TEST(LinkedCodeListStoreTest, NotifyCallsTheRegistrationsOfTheKeyAndSkipsOnesWithdrawnMeanwhile) {
    CustomAttributeStore store(AttributeSource::Default);
    LinkedCodeListStore& links = store.GetLinkedCodeListStore();
    std::vector<std::string> calls;
    std::shared_ptr<LinkedCodeListStore::Registration> second;
    const auto first = links.Register("Area", [&](const std::string& key) {
        calls.push_back("first " + key);
        links.Deregister(second);
        links.Register("AREA", [&](const std::string&) { calls.push_back("added"); });
    });
    second = links.Register("area", [&](const std::string&) { calls.push_back("second"); });
    links.Register("Unit", [&](const std::string&) { calls.push_back("unit"); });

    links.Notify("AREA");
    EXPECT_EQ(calls, std::vector<std::string>{"first AREA"});
    calls.clear();
    links.Deregister(first);
    links.Notify("Area");
    EXPECT_EQ(calls, std::vector<std::string>{"added"}) << "one added by a callback hears the next change";
}

}  // namespace
}  // namespace qzr::attributes
