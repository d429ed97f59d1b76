// How the receiving side reads what a peer's request says about itself: the
// sender's texts, protocol versions, its endpoint, and whether it must seal
// its payloads. Shared by LocalHttpServer's routes and the transfer routes.
#pragma once

#include "domain/core/device_identity.h"
#include "platform/json_fwd.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <string_view>

namespace vantrel::peer_request {

// A text value trimmed, or nothing when missing or null; another JSON type
// throws FormatError.
std::optional<QString> trimmedText(const Json &object, std::string_view key);

// A version: a JSON integer as it is, a text holding a decimal integer
// parsed; 1 when absent or unreadable.
int versionOf(const Json *value);
// "protocolVersion", or "version" when that is absent.
int protocolVersion(const Json &body);

// An endpoint text as an address: trimmed, with "http://" in front when it
// names no scheme; not checked.
QUrl endpointAddress(const QString &text);
// Whether an address is valid and names a host and its port (a written
// default port counts).
bool namesHostAndPort(const QUrl &url);
// endpointAddress when it namesHostAndPort, else nothing.
std::optional<QUrl> endpointUrl(const QString &text);
// The same for a JSON value that must be a text.
std::optional<QUrl> endpointUrl(const Json *value);

// A sender must seal its payloads when its version (or the request's
// protocol version, when larger) is 2 or more and its public key is one the
// local identity can encrypt for.
bool senderMustSeal(const DeviceIdentity &local, const Json &sender,
                    std::optional<int> protocolVersion = std::nullopt);

} // namespace vantrel::peer_request
