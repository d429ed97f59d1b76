// The host side of one Drawing Telephone room: its id and token, and the
// devices that joined it (the host first, at most eight). A player's id is its
// device id. It builds the frames the host sends; it sends nothing itself.
#pragma once

#include "platform/json.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace vantrel {

class DrawingTelephoneLanHostBinding
{
public:
    static inline const QString packageId = QStringLiteral("drawing_telephone");
    static constexpr qsizetype maxDevices = 8;

    // The token is "<room id, or drawing-telephone>-<microseconds now>".
    explicit DrawingTelephoneLanHostBinding(QString roomId);

    const QString &roomId() const { return _roomId; }
    const QString &roomToken() const { return _roomToken; }

    // Adds the host's own device ("Host" when it has no name).
    void rememberHost(const QString &deviceId, const std::optional<QString> &name);
    // A device already in the room is always taken again (under its new
    // name); a new one only while fewer than eight joined. False for a blank id.
    bool acceptJoin(const QString &deviceId, const std::optional<QString> &playerName);
    void leave(const QString &deviceId);
    const QList<std::pair<QString, QString>> &joinedNamesByDeviceId() const { return _joined; }
    bool hasJoined(const QString &deviceId) const;

    Json roomFrame(const std::optional<QString> &hostDeviceId, const QString &hostName,
                   const QString &title) const;
    Json joinAcceptedFrame(const QString &deviceId, const std::optional<QString> &requestId) const;
    Json startRoundFrame(const Json &viewerSnapshot) const;
    Json newRoundFrame(const Json &viewerSnapshot) const;
    Json snapshotFrame(const Json &viewerSnapshot) const;
    Json actionAcceptedFrame(const QString &deviceId, const Json &viewerSnapshot) const;
    Json actionRejectedFrame(const QString &actionType, const QString &deviceId,
                             const QString &reasonCode) const;
    Json roomClosedFrame() const;

private:
    Json header(const char16_t *type) const;
    Json joinedPlayersJson() const;
    Json snapshotFrameOf(const char16_t *type, const Json &viewerSnapshot) const;

    QString _roomId;
    QString _roomToken;
    QList<std::pair<QString, QString>> _joined; // device id to name
};

} // namespace vantrel
