// The rules of the dashboard's links and connections that need no widget:
// invite expiry texts, the browser link's language, archive names, the share
// password and trust of the share target, and the sentence a failed manual
// connection shows.
#pragma once

#include "domain/core/group_conversation.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "presentation/texts/transfer_strings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

namespace vantrel {

// Invites made without a room or a local offer stay valid this long.
inline constexpr qint64 kInviteLifetimeSeconds = 900;

// The expiry in local time as "HH:MM" (09:05, 23:59).
QString formatInviteExpiry(const QDateTime &time);

// The expiry a connection link carries, none for text that is no offer or an
// offer without one.
std::optional<QDateTime> connectionLinkExpiry(const QString &link);

// The notice after a connection link was copied: with its expiry when it has one.
QString connectionLinkCopiedMessage(const QString &link, const TransferStrings &strings);

// The browser upload link as the interface language wants it: Chinese adds
// "lang=zh" to the query, every other language leaves the link as it is.
QString webLinkForLanguage(const QString &link, TransferLanguage language);

// The last non-empty segment of a path ("/" and "\" both separate), else
// "Vantrel files".
QString displayPathName(const QString &path);

// The share-link password alphabet: capitals without I and O, digits without 0 and 1.
inline constexpr char16_t kShareLinkPasswordAlphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kShareLinkPasswordLength = 8;
// A new password of 8 characters, each drawn from the secure random source.
QString newShareLinkPassword();

// Whether sharing with the open conversation can go without a password: a
// device that is trusted, or a group with members that all are. A pair of
// id and key matches a trusted entry by the id (when not empty) or by the
// key (when not empty).
bool isShareTargetTrusted(const std::optional<RemoteDevice> &device,
                          const std::optional<GroupConversation> &group,
                          const QList<TrustedDevice> &trusted);

// The kinds of manual connection failure the panel tells apart.
enum class ManualConnectFailure
{
    expired,
    unreachable,
    identityUnreadable,
    invalid,
    other,
};
ManualConnectFailure manualConnectFailureKind(const std::exception &error);
QString manualConnectErrorText(ManualConnectFailure kind, const TransferStrings &strings);

} // namespace vantrel
