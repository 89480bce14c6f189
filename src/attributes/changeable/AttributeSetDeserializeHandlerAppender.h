#pragma once

#include <memory>
#include <string>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"

namespace qzr::attributes {

using ChangeableSetDictionary = core::OrderedMap<std::string, std::shared_ptr<IAttributeSet>,
                                                 shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

// Per changeable repository of the master, in order: its sets by name (any letter case). Two sets of one
// name in one repository are a base::ArgumentError.
std::vector<ChangeableSetDictionary> ChangeableSetsPerRepository(
    const ChangeableAttributeMasterRepository& master);

// Adds the changeable values of one source to the attribute sets of a file while it is read. The
// changeable sets are copied on the main thread when the appender is made; the handler calls then run on
// the reading thread and touch only that copy and the target.
class AttributeSetDeserializeHandlerAppender final : public model::IDeserializeHandler {
public:
    AttributeSetDeserializeHandlerAppender(const ChangeableAttributeMasterRepository& master,
                                           model::IDeserializeHandler& target);

    bool IsAttributeNameRequested(const std::string* name) override;
    bool IsAttributeValueRequested(const std::string* name, const std::string* value) override;
    void HandleAttributeValue(const std::string* name, const std::string* value,
                              const std::vector<ElementIdentifier>& elementIdentifiers) override;
    void HandleAttributeSetFinished(const std::string* name) override;
    void HandleDeserializeFinished() override;
    void HandleAttributeValueCount(const std::string* name, std::size_t count) override {
        _target.HandleAttributeValueCount(name, count);
    }
    // A file value the target refuses gets no changeable elements added either: those come with the
    // set's end, asked for again.
    bool MayRequestValue(const std::string* name, const std::string_view* value) const override {
        return _target.MayRequestValue(name, value);
    }

private:
    core::OrderedMap<std::string, std::shared_ptr<AttributeSet>, shared::IgnoreCaseHash,
                     shared::IgnoreCaseEqual>
        _changeableAttributes;
    model::IDeserializeHandler& _target;
    std::vector<ElementIdentifier> _extended;
    std::vector<ElementIdentifier> _reused;
};

}  // namespace qzr::attributes
