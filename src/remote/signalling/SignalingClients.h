#pragma once

// What the signalling service calls over its hub: on a connected streaming party (ISignalingClient) and
// on a watchdog (IWatchdogClient). The callback tables read each call's positional JSON arguments into
// the records and call the interface; a call whose arguments cannot be read is logged as a warning and
// dropped. Registered on a hub connection, the calls run on the connection's thread.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "remote/signalling/SignalingDtos.h"

namespace qzr::remote::signalling {

class HubConnection;
class SignalingLog;

class ISignalingClient {
public:
    virtual ~ISignalingClient() = default;
    virtual void GetOffer(const OfferDto& offer) = 0;
    virtual void GetAnswer(const AnswerDto& answer) = 0;
    virtual void GetCandidate(const CandidateContainerDto& candidate) = 0;
    virtual void GetRemoteLogMessage(const StatusUpdateDto& status) = 0;
    // The command's JSON text.
    virtual void GetQzrApiCommand(const std::string& command) = 0;
};

class IWatchdogClient {
public:
    virtual ~IWatchdogClient() = default;
    virtual void StartConnection(const StartQzrInstanceDto& instance) = 0;
    virtual void GetRemoteLogMessage(const StatusUpdateDto& status) = 0;
    // The service's short form: message and code as two texts.
    virtual void GetRemoteLogMessage(const std::string& message, const std::string& code) = 0;
};

// Hub method name -> handler of the call's argument list.
using HubCallbacks = std::map<std::string, std::function<void(const Json& arguments)>>;

HubCallbacks SignalingClientCallbacks(std::shared_ptr<ISignalingClient> client, const SignalingLog& log);
HubCallbacks WatchdogClientCallbacks(std::shared_ptr<IWatchdogClient> client, const SignalingLog& log);
// Registers every callback of the table on the connection (before it starts).
void RegisterCallbacks(HubConnection& connection, const HubCallbacks& callbacks);

}  // namespace qzr::remote::signalling
