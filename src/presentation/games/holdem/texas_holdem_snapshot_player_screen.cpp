/*
 * Fills a widget with a single table view, passes its presses on to the owner's callbacks and
 * hands it each snapshot unaltered.
 */
#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"

#include "presentation/games/holdem/holdem_table_view.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

TexasHoldemSnapshotPlayerScreen::TexasHoldemSnapshotPlayerScreen(Callbacks callbacks,
                                                                 QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks)), _view(new HoldemTableView(this))
{
    setObjectName(u"texas-holdem-snapshot-player-screen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);

    HoldemTableViewCallbacks table;
    // The callback is looked up at the press, so one the owner left empty makes the press do
    // nothing.
    table.onAction = [this](const TexasHoldemAction &action) {
        if (_callbacks.onAction)
            _callbacks.onAction(action);
    };
    table.onNextHand = [this] {
        if (_callbacks.onRequestNextHand)
            _callbacks.onRequestNextHand();
    };
    // Unlike the other two, the back callback is set only when the owner gave one. Otherwise it
    // stays empty in the view's callbacks.
    if (_callbacks.onBack) {
        table.onBack = [this] {
            if (_callbacks.onBack)
                _callbacks.onBack();
        };
    }
    _view->setCallbacks(std::move(table));
}

void TexasHoldemSnapshotPlayerScreen::apply(const TexasHoldemTableSnapshot &snapshot,
                                            const QString &localPlayerId,
                                            const QStringList &awayPlayerIds)
{
    _view->setSnapshot(snapshot, localPlayerId, awayPlayerIds);
}

} // namespace vantrel
