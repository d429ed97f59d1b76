/*
 * Keeps the devices of one room in join order and builds the host's frames from that list.
 * Joining, renaming and leaving change the list; the frame builders are const and read it when
 * called, so a frame shows the room as the last change left it. Each frame starts from the same
 * header with the room's id, token and package, and its builder then adds its own keys. The token
 * is made once, in the constructor, so the frames of one binding share it.
 */
#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"

#include "domain/drawingtelephone/drawing_telephone_lan_room.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"

#include <QDateTime>

namespace vantrel {

namespace {

// The clock is read in milliseconds, so the last three digits carry no information: 1700000000123
// becomes 1700000000123000. Two calls within one millisecond give the same text.
QString microsecondsNow()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
}

} // namespace

DrawingTelephoneLanHostBinding::DrawingTelephoneLanHostBinding(QString roomId)
    : _roomId(std::move(roomId))
{
    // The fallback goes into the token alone: a blank _roomId stays blank and is sent that way in
    // the header. A non-blank id is used with its outer spaces.
    const QString base =
        _roomId.trimmed().isEmpty() ? QStringLiteral("drawing-telephone") : _roomId;
    _roomToken = base + u'-' + microsecondsNow();
}

void DrawingTelephoneLanHostBinding::rememberHost(const QString &deviceId,
                                                  const std::optional<QString> &name)
{
    const QString id = deviceId.trimmed();
    if (id.isEmpty())
        return;
    const QString shown = gamejson::cleanString(name).value_or(QStringLiteral("Host"));
    // A known device is renamed in place, so it keeps its position in the join order and no id is
    // listed twice. This path has no check against maxDevices.
    for (auto &[joined, joinedName] : _joined) {
        if (joined == id) {
            joinedName = shown;
            return;
        }
    }
    _joined.append({id, shown});
}

bool DrawingTelephoneLanHostBinding::hasJoined(const QString &deviceId) const
{
    for (const auto &[joined, name] : _joined) {
        // The comparison is exact while the stored ids are trimmed, so a caller holding untrimmed
        // text must trim it first, as acceptJoin does.
        if (joined == deviceId)
            return true;
    }
    return false;
}

bool DrawingTelephoneLanHostBinding::acceptJoin(const QString &deviceId,
                                                const std::optional<QString> &playerName)
{
    const QString id = deviceId.trimmed();
    if (id.isEmpty())
        return false;
    // Looked up before the size test, so that with eight devices listed one of them can still join
    // again while a ninth is turned away.
    const bool rejoining = hasJoined(id);
    if (!rejoining && _joined.size() >= maxDevices)
        return false;
    // The number is the list's size plus one: with two devices listed, a newcomer without a usable
    // name becomes Player 3.
    const QString name =
        gamejson::cleanString(playerName)
            .value_or(QStringLiteral("Player ") + QString::number(_joined.size() + 1));
    for (auto &[joined, joinedName] : _joined) {
        if (joined == id) {
            joinedName = name;
            return true;
        }
    }
    _joined.append({id, name});
    return true;
}

void DrawingTelephoneLanHostBinding::leave(const QString &deviceId)
{
    const QString id = deviceId.trimmed();
    _joined.removeIf([&](const auto &entry) { return entry.first == id; });
}

Json DrawingTelephoneLanHostBinding::header(const char16_t *type) const
{
    Json package = Json::object();
    package["packageId"] = packageId;
    return LanGameProtocol::frameHeader(QStringView(type), _roomId, _roomToken, package);
}

Json DrawingTelephoneLanHostBinding::joinedPlayersJson() const
{
    // Starts as an array so that an empty room gives [] rather than null.
    Json list = Json::array();
    for (const auto &[id, name] : _joined) {
        Json entry = Json::object();
        entry["deviceId"] = id;
        entry["name"] = name;
        list.push_back(std::move(entry));
    }
    return list;
}

Json DrawingTelephoneLanHostBinding::roomFrame(const std::optional<QString> &hostDeviceId,
                                               const QString &hostName, const QString &title) const
{
    DrawingTelephoneLanRoom room;
    room.id = _roomId;
    room.packageId = packageId;
    room.title = title;
    room.hostName = hostName;
    room.playerCount = int(_joined.size());
    room.capacity = int(maxDevices);
    room.hostDeviceId = hostDeviceId;
    Json frame = header(LanFrameType::room);
    frame["room"] = room.toJson();
    frame["joinedPlayers"] = joinedPlayersJson();
    return frame;
}

Json DrawingTelephoneLanHostBinding::joinAcceptedFrame(
    const QString &deviceId, const std::optional<QString> &requestId) const
{
    Json frame = header(LanFrameType::joinAccepted);
    frame["deviceId"] = deviceId;
    // Without a usable request id the key is left out altogether, not sent empty.
    if (const auto request = gamejson::cleanString(requestId))
        frame["requestId"] = *request;
    frame["joinedPlayers"] = joinedPlayersJson();
    return frame;
}

Json DrawingTelephoneLanHostBinding::snapshotFrameOf(const char16_t *type,
                                                     const Json &viewerSnapshot) const
{
    Json frame = header(type);
    frame["snapshot"] = viewerSnapshot;
    frame["joinedPlayers"] = joinedPlayersJson();
    return frame;
}

Json DrawingTelephoneLanHostBinding::startRoundFrame(const Json &viewerSnapshot) const
{
    return snapshotFrameOf(u"start-round", viewerSnapshot);
}

Json DrawingTelephoneLanHostBinding::newRoundFrame(const Json &viewerSnapshot) const
{
    return snapshotFrameOf(u"new-round", viewerSnapshot);
}

Json DrawingTelephoneLanHostBinding::snapshotFrame(const Json &viewerSnapshot) const
{
    return snapshotFrameOf(LanFrameType::snapshot, viewerSnapshot);
}

Json DrawingTelephoneLanHostBinding::actionAcceptedFrame(const QString &deviceId,
                                                         const Json &viewerSnapshot) const
{
    Json frame = header(LanFrameType::actionAccepted);
    frame["actionType"] = "submit-step";
    frame["deviceId"] = deviceId;
    frame["snapshot"] = viewerSnapshot;
    return frame;
}

Json DrawingTelephoneLanHostBinding::actionRejectedFrame(const QString &actionType,
                                                         const QString &deviceId,
                                                         const QString &reasonCode) const
{
    Json frame = header(LanFrameType::actionRejected);
    frame["actionType"] = actionType;
    frame["deviceId"] = deviceId;
    frame["reasonCode"] = reasonCode;
    return frame;
}

Json DrawingTelephoneLanHostBinding::roomClosedFrame() const
{
    return header(LanFrameType::roomClosed);
}

} // namespace vantrel
