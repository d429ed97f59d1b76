// The room scan of the Werewolf screen: every known device is pulled for its
// Werewolf frame, one after another, and the room frames that come back are
// the rooms found (one per host, by title). A host at which this device sits
// answers with the seat's view, so its room is not among them.
#pragma once

#include "domain/werewolf/werewolf_lan_frame.h"
#include "domain/werewolf/werewolf_lan_room.h"

#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

// `pulled` sees each frame that came back, as received. Throws on the first
// pull that fails or room descriptor that does not read; nothing once the
// link has gone.
QCoro::Task<QList<WerewolfLanRoomAnnouncement>>
scanWerewolfRooms(LanGameLink &link, std::function<void(const WerewolfLanFrame &)> pulled);

} // namespace vantrel
