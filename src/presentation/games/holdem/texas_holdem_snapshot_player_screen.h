// What a device seated at another device's Hold'em table shows: the table
// rebuilt from the host's last accepted snapshot with the viewer's betting
// controls. Every press goes to the owner, which sends it to the host; the
// screen changes no table itself.
#pragma once

#include "domain/holdem/texas_holdem_table_snapshot.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace vantrel {

class HoldemTableStandIn;
struct TexasHoldemAction;

class TexasHoldemSnapshotPlayerScreen : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(const TexasHoldemAction &)> onAction;
        std::function<void()> onRequestNextHand;
    };

    explicit TexasHoldemSnapshotPlayerScreen(Callbacks callbacks, QWidget *parent = nullptr);
    // A new snapshot; the chosen raise target survives only the same turn.
    void apply(const TexasHoldemTableSnapshot &snapshot, const QString &localPlayerId);
    const std::optional<qint64> &selectedRaiseTarget() const { return _selectedRaiseTarget; }

private:
    void redraw();
    void act(int type);

    Callbacks _callbacks;
    std::optional<TexasHoldemTableSnapshot> _snapshot;
    QString _localPlayerId;
    std::optional<qint64> _selectedRaiseTarget;
    QLabel *_street;
    QLabel *_pot;
    HoldemTableStandIn *_table;
};

} // namespace vantrel
