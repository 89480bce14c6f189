/*
 * Builds the tables that turn a hub call's JSON arguments into typed calls on a client interface.
 * An entry runs inside Guarded, which insists on at least one argument, lets the entry's reader do
 * its work and turns a std::exception into a warning. The entries share ownership of the client
 * but hold the log by reference, so the log must outlive the tables and their copies.
 * RegisterCallbacks then puts a finished table on a connection.
 */
#include "remote/signalling/SignalingClients.h"

#include "remote/signalling/HubConnection.h"
#include "remote/signalling/SignalingLog.h"

namespace qzr::remote::signalling {

namespace {

// Reads the call's arguments and hands them on; a call that cannot be read is only logged, so that one
// bad message of the service never ends the connection's thread.
template <class Read>
std::function<void(const Json&)> Guarded(const SignalingLog& log, std::string method, Read read) {
    return [&log, method = std::move(method), read = std::move(read)](const Json& arguments) {
        try {
            // Refusing an empty list here lets the readers take arguments[0] without a check of
            // their own.
            if (!arguments.is_array() || arguments.empty()) {
                throw std::runtime_error("no argument");
            }
            // The client's own work runs inside this try too, so a std::exception it throws is
            // logged as an unreadable call.
            read(arguments);
        } catch (const std::exception& error) {
            log.Warning("The hub's " + method + " cannot be read: " + error.what());
        }
    };
}

std::string TextArgument(const Json& arguments, std::size_t index) {
    // The index counts from 0 but the message from 1: index 1 of ["busy",7] gives "argument 2 is
    // no text".
    if (index >= arguments.size() || !arguments[index].is_string()) {
        throw std::runtime_error("argument " + std::to_string(index + 1) + " is no text");
    }
    return arguments[index].get<std::string>();
}

}  // namespace

HubCallbacks SignalingClientCallbacks(std::shared_ptr<ISignalingClient> client, const SignalingLog& log) {
    HubCallbacks callbacks;
    callbacks[hub::GetOffer] = Guarded(log, hub::GetOffer, [client](const Json& arguments) {
        client->GetOffer(FromJson<OfferDto>(arguments[0]));
    });
    callbacks[hub::GetAnswer] = Guarded(log, hub::GetAnswer, [client](const Json& arguments) {
        client->GetAnswer(FromJson<AnswerDto>(arguments[0]));
    });
    callbacks[hub::GetCandidate] = Guarded(log, hub::GetCandidate, [client](const Json& arguments) {
        client->GetCandidate(FromJson<CandidateContainerDto>(arguments[0]));
    });
    callbacks[hub::GetRemoteLogMessage] = Guarded(log, hub::GetRemoteLogMessage, [client](const Json& arguments) {
        client->GetRemoteLogMessage(FromJson<StatusUpdateDto>(arguments[0]));
    });
    callbacks[hub::GetQzrApiCommand] = Guarded(log, hub::GetQzrApiCommand, [client](const Json& arguments) {
        client->GetQzrApiCommand(TextArgument(arguments, 0));
    });
    return callbacks;
}

HubCallbacks WatchdogClientCallbacks(std::shared_ptr<IWatchdogClient> client, const SignalingLog& log) {
    HubCallbacks callbacks;
    callbacks[hub::StartConnection] = Guarded(log, hub::StartConnection, [client](const Json& arguments) {
        client->StartConnection(FromJson<StartQzrInstanceDto>(arguments[0]));
    });
    callbacks[hub::GetRemoteLogMessage] = Guarded(log, hub::GetRemoteLogMessage, [client](const Json& arguments) {
        // Two or more arguments mean the short form, whose texts are the first two; a single one
        // must be the record.
        if (arguments.size() >= 2) {
            client->GetRemoteLogMessage(TextArgument(arguments, 0), TextArgument(arguments, 1));
        } else {
            client->GetRemoteLogMessage(FromJson<StatusUpdateDto>(arguments[0]));
        }
    });
    return callbacks;
}

void RegisterCallbacks(HubConnection& connection, const HubCallbacks& callbacks) {
    for (const auto& [method, callback] : callbacks) {
        connection.On(method, callback);
    }
}

}  // namespace qzr::remote::signalling
