/*
 * Ties the session to the caller's message sink; its ERP server reports to the same sink.
 */
#include "core/Session.h"

Session::Session(UserMessages &messages, const GatewaySettings &gatewaySettings)
    : messages_(messages)
    , server_(messages, gatewaySettings) {}
