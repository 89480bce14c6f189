/*
 * Runs one custom attribute command against the attribute source of its batch. Each case first
 * validates what it needs (parameter record or file address, the source's store, the service that
 * does the work) and throws before it starts anything. Queries and the export then write their
 * answer into `data` under the command's name, while setting definitions and importing a change
 * set yield a nested routine. The two file loads are only started, so their commands end while the
 * loading goes on.
 */
#include "api/controller/CustomAttributeCommands.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "api/controller/CommandParameters.h"
#include "api/controller/LoadAddress.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "core/jobs/ExecutionController.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/RequestPath.h"
#include "shared/api/ParameterBase.h"

namespace qzr::api {

namespace {

using attributes::CustomAttributeDataType;
using attributes::CustomAttributeDefinition;
using shared::ApiModel::CustomAttributeMode;

// A command sent without a batch works on the default source.
model::AttributeSource SourceOf(const ApiCommand& command) {
    return command.Batch != nullptr ? command.Batch->Mode : model::AttributeSource::Default;
}

// Throws both when no stores are available and when the source has none, so the result is never
// null. Several cases of `Run` drop the result and call this purely as that check. A caller that
// keeps the pointer also keeps the store alive.
std::shared_ptr<attributes::CustomAttributeStore> Store(const ViewerModelServices& services,
                                                        model::AttributeSource source) {
    auto* stores = Current(services.CustomAttributes);
    std::shared_ptr<attributes::CustomAttributeStore> store = stores != nullptr ? (*stores)[source] : nullptr;
    if (!store) {
        throw std::runtime_error("The model has no custom attributes yet");
    }
    return store;
}

// Checks just that the command carries parameters at all; each case still has to test its own
// optional member. The reference points into `command`, so it is valid only as long as the command
// lives.
const shared::ApiModel::ParameterBase& Record(const ApiCommand& command) {
    if (!command.AdditionalParameters) {
        throw std::runtime_error(CommandName(command.Command) + " needs its parameter record");
    }
    return *command.AdditionalParameters;
}

// The two enumerations list the same types in the same order.
CustomAttributeDataType TypeOf(CustomAttributeMode mode) {
    const auto value = static_cast<std::int32_t>(mode);
    // A cast to an enumeration checks nothing, so a number from the client is held between 0 and
    // `Color` first. The bound relies on `Color` being the last mode; a mode added after it would
    // be refused here until the bound moves.
    if (value < 0 || value > static_cast<std::int32_t>(CustomAttributeMode::Color)) {
        throw std::runtime_error("Unknown custom attribute mode " + std::to_string(value));
    }
    return static_cast<CustomAttributeDataType>(value);
}

// The definition as results show it: its type by name.
core::OrderedJson Published(const CustomAttributeDefinition& definition) {
    // Indexed by the numeric value of the definition's mode, so the names must keep the order of
    // that enumeration: index 0 gives "Calculation", index 5 "Color".
    static constexpr const char* Modes[] = {"Calculation", "CodeList", "FreeText",
                                            "Numeric",     "Unknown",  "Color"};
    const auto mode = static_cast<std::size_t>(definition.Mode);
    core::OrderedJson record = core::OrderedJson::object();
    record["Name"] = definition.Name;
    // A negative mode has become a very large `size_t`, so this one comparison catches values off
    // either end and shows them as "Unknown" instead of reading past the array.
    record["Mode"] = mode < std::size(Modes) ? Modes[mode] : "Unknown";
    record["Parameter1"] = definition.Parameter1;
    record["Parameter2"] = definition.Parameter2;
    record["Parameter3"] = definition.Parameter3;
    record["ReadOnly"] = definition.ReadOnly;
    core::OrderedJson sources = core::OrderedJson::array();
    for (const attributes::CustomAttributeSourceDefinition& source : definition.SourceDefinitions) {
        sources.push_back({{"Id", source.Id},
                           {"SourceAttribute", source.SourceAttribute},
                           {"Filter", source.Filter},
                           {"DefaultValue", source.DefaultValue}});
    }
    record["SourceDefinitions"] = std::move(sources);
    return record;
}

// The reverse of `Published`, except that the attribute source comes from the batch and not from
// the record. An unknown mode throws out of `TypeOf`, which rejects the whole request, since `Run`
// converts all definitions before it hands over the first.
CustomAttributeDefinition Taken(const shared::ApiModel::CustomAttributeGeneralDefinition& general,
                                model::AttributeSource source) {
    CustomAttributeDefinition definition;
    definition.Name = general.Name;
    definition.Mode = TypeOf(general.Mode);
    definition.AttributeSource = source;
    definition.ReadOnly = general.ReadOnly;
    definition.Parameter1 = general.Parameter1;
    definition.Parameter2 = general.Parameter2;
    definition.Parameter3 = general.Parameter3;
    for (const auto& given : general.SourceDefinitions) {
        // The braces fill the fields by position, with the source attribute ahead of the id,
        // unlike the order `Published` writes them in.
        definition.SourceDefinitions.push_back(
            {given.SourceAttribute, given.Id, given.Filter, given.DefaultValue});
    }
    return definition;
}

}  // namespace

void CustomAttributeCommands::CheckAppendedIds(const std::set<std::int32_t>& used,
                                               const std::vector<std::int32_t>& appended) {
    // Walking the used set, not the appended list, gives ascending order and names an id once
    // however often it was appended. Used ids 2, 5, 9 with appended 9, 5, 9 give " 5 9"; the
    // leading blank separates the list from the colon of the message.
    std::string present;
    for (const std::int32_t id : used) {
        if (std::find(appended.begin(), appended.end(), id) != appended.end()) {
            present += " " + std::to_string(id);
        }
    }
    if (!present.empty()) {
        throw std::runtime_error("Ids are already present in configuration:" + present);
    }
}

// The services, the command and the path are taken by value so that the coroutine frame owns them
// across suspensions. `data` is a reference and has to outlive the routine.
core::Routine CustomAttributeCommands::Run(ViewerModelServices services, std::shared_ptr<ApiCommand> command,
                                           std::string modelPath, core::OrderedJson& data) {
    const model::AttributeSource source = SourceOf(*command);
    const std::string name = CommandName(command->Command);
    switch (command->Command) {
        case CommandType::ImportCustomAttributeChangeset: {
            const auto& record = Record(*command).ImportCustomAttributeChangeSet;
            if (!record) {
                throw std::runtime_error(name + " needs its parameter record");
            }
            Store(services, source);
            // `record` refers into `command`, which this frame holds, so the change set stays
            // valid while the routine is suspended at the yield below.
            core::Routine integrating = attributes::CustomAttributePersistenceRepository::IntegrateChangeset(
                record->ChangeSet, source, true, record->ShowLoadScreen);
            co_yield std::move(integrating);
            co_return;
        }
        case CommandType::ClearCustomAttributes:
            Store(services, source);
            attributes::CustomAttributePersistenceRepository::SetToDefault(source);
            co_return;
        case CommandType::GetCustomAttributeConfiguration: {
            // A store without definitions answers with an empty array, not with a missing entry.
            core::OrderedJson definitions = core::OrderedJson::array();
            for (const CustomAttributeDefinition& definition : Store(services, source)->UsedConfiguration) {
                definitions.push_back(Published(definition));
            }
            data[name] = std::move(definitions);
            co_return;
        }
        case CommandType::SetCustomAttributeConfiguration: {
            const auto& record = Record(*command).SetCustomAttributeConfiguration;
            if (!record) {
                throw std::runtime_error(name + " needs its parameter record");
            }
            const std::shared_ptr<attributes::CustomAttributeStore> store = Store(services, source);
            // Definitions and their source ids are collected in full before the store is compared
            // or the controller called, so a bad definition late in the list changes nothing.
            std::vector<CustomAttributeDefinition> definitions;
            std::vector<std::int32_t> appended;
            for (const auto& general : record->GeneralDefinitions) {
                definitions.push_back(Taken(general, source));
                for (const auto& given : general.SourceDefinitions) {
                    appended.push_back(given.Id);
                }
            }
            // Ids are compared with the store only when appending. Any other update mode passes
            // `append` as false and may bring ids the store already uses.
            const bool append = record->UpdateMode == shared::ApiModel::UpdateMode::Append;
            if (append) {
                // Ids are pooled over all definitions of the store, so an appended id clashes even
                // when it belongs to a definition of another name.
                std::set<std::int32_t> used;
                for (const CustomAttributeDefinition& definition : store->UsedConfiguration) {
                    for (const auto& given : definition.SourceDefinitions) {
                        used.insert(given.Id);
                    }
                }
                CheckAppendedIds(used, appended);
            }
            auto* controller = Current(services.CustomAttributeSetup);
            if (controller == nullptr) {
                throw std::runtime_error("The custom attributes cannot be configured yet");
            }
            core::Routine initiating =
                controller->InitiateCustomAttributes(std::move(definitions), append, source);
            co_yield std::move(initiating);
            co_return;
        }
        case CommandType::ExportCustomAttributes: {
            const auto& record = Record(*command).ExportCustomAttributes;
            if (!record) {
                throw std::runtime_error(name + " needs its parameter record");
            }
            Store(services, source);
            data[name] = attributes::CustomAttributePersistenceRepository::ExportChanges(
                source, record->ExportAllAttributes);
            co_return;
        }
        case CommandType::LoadCustomAttributeConfigurationFile: {
            // The address is checked against the model before anything else, so an address that is
            // refused is reported even when the model has no custom attributes.
            const std::string address = LoadAddress::Check(TextParameter(*command, 0), modelPath);
            Store(services, source);
            auto* workbooks = Current(services.CustomAttributeWorkbooks);
            if (workbooks == nullptr) {
                throw std::runtime_error("The custom attributes cannot be configured yet");
            }
            // Answered at once; the workbook's load reports to the user.
            const auto* paths = Current(services.Paths);
            // With a path provider the address is converted as user input first; without one it is
            // used as it stands.
            workbooks->StartLoad(paths != nullptr
                                     ? std::make_shared<platform::RequestPath>(paths->AsUserInput(address))
                                     : std::make_shared<platform::RequestPath>(address),
                                 source);
            co_return;
        }
        case CommandType::LoadCustomAttributeDataFile: {
            const std::string address = LoadAddress::Check(TextParameter(*command, 0), modelPath);
            Store(services, source);
            auto* persistence = Current(services.CustomAttributeLoads);
            if (persistence == nullptr) {
                throw std::runtime_error("The custom attribute values cannot be loaded yet");
            }
            // Answered at once, without progress; its end is a life-cycle step of the clients.
            core::ExecutionController::StartRoutine(persistence->LoadAttributeState(address, source, false));
            co_return;
        }
        default:
            // Reached only when a command of another group is routed here, which is a mistake in
            // the program and so a logic error, unlike the runtime errors for bad input.
            throw std::logic_error("not a custom attribute command");
    }
}

}  // namespace qzr::api
