// What a device seated at another device's Hold'em table shows: the table
// view of the host's last accepted snapshot with the viewer's betting
// controls. Every press goes to the owner, which sends it to the host; the
// screen changes no table itself.
#pragma once

#include "domain/holdem/texas_holdem_table_snapshot.h"

#include <QWidget>
#include <functional>

namespace vantrel {

class HoldemTableView;
struct TexasHoldemAction;

class TexasHoldemSnapshotPlayerScreen : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(const TexasHoldemAction &)> onAction;
        std::function<void()> onRequestNextHand;
        // The top bar's back button.
        std::function<void()> onBack;
    };

    explicit TexasHoldemSnapshotPlayerScreen(Callbacks callbacks, QWidget *parent = nullptr);
    // A new snapshot; the chosen raise target survives only the same turn.
    // The players the host shows away are tagged so.
    void apply(const TexasHoldemTableSnapshot &snapshot, const QString &localPlayerId,
               const QStringList &awayPlayerIds = {});
    HoldemTableView *tableView() const { return _view; }

private:
    Callbacks _callbacks;
    HoldemTableView *_view;
};

} // namespace vantrel
