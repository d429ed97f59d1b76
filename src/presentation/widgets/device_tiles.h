// The rows of the device lists, painted as scenes: an online device, a
// trusted device (online or not) and a blocked device, with the unread dot
// the group list uses too.
#pragma once

#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/texts/transfer_strings.h"

#include <optional>

namespace vantrel {

struct DeviceRow
{
    enum class Kind
    {
        online,
        trusted,
        blocked,
    };
    Kind kind = Kind::online;
    // The online or blocked device; for a trusted one its online counterpart.
    std::optional<RemoteDevice> device;
    std::optional<TrustedDevice> trusted;
    bool selected = false;
    bool unread = false;
    quint64 revision = 0;

    QString id() const;
    QString key() const;
    bool sameAs(const DeviceRow &other) const;
};

// The actions of a tile.
enum DeviceTileAction
{
    deviceSelect = 1,
    deviceRemoveTrust = 2,
    deviceUnblock = 3,
};

// Height of a tile, the space below it included.
inline constexpr qreal kDeviceTileMinHeight = 68;
inline constexpr qreal kDeviceTileSpacing = 8;

// `picture` is the online device's avatar image, null when it has none (or
// it could not be read).
Scene buildDeviceTile(const DeviceRow &row, qreal width, const TransferStrings &strings,
                      const QPixmap &picture);

// The unread marker: a red dot 10 px across with a 1.5-px white ring.
void addUnreadDot(Scene &scene, const QPointF &center);

// The subtitle of a trusted device: its live route when online, else its
// last address when known, else the platform alone.
QString trustedDeviceSubtitle(const TrustedDevice &trusted,
                              const std::optional<RemoteDevice> &online,
                              const TransferStrings &strings);

} // namespace vantrel
