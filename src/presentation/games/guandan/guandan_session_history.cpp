// The session screen's round history: opening the sheet on the newest round.
#include "presentation/games/guandan/guandan_history_sheet.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"

using namespace Qt::StringLiterals;

namespace vantrel {

// Without a finished round there is just a sound, and a sheet already open stays.
void GuandanSessionGameScreen::showLatestRoundArchive()
{
    const auto archive = _controller->state().latestRoundArchive();
    if (!archive) {
        playUiSound(u"assets/audio/guandan/invalid_play.mp3"_s);
        return;
    }
    // The old sheet goes before the replay is marked open, so its closed signal cannot undo that
    // mark.
    if (_historySheet)
        _historySheet->close();
    _replay->begin(*archive);
    _replay->setSheetOpen(true);
    playUiSound(u"assets/audio/guandan/ui_toggle.mp3"_s);
    // The sheet asks for the state through _controller at each call, so it follows a replaced
    // controller.
    _historySheet = new GuandanHistorySheet(
        *archive, _replay.get(),
        [this]() -> const GuandanSessionState & { return _controller->state(); }, this);
    _historySheet->setGeometry(rect());
    connect(_historySheet, &GuandanHistorySheet::leaveReplay, this, [this] { _replay->clear(); });
    // Closing the sheet leaves the replay loaded; leaveReplay is what clears it.
    connect(_historySheet, &GuandanBottomSheet::closed, this, [this] {
        if (!_disposed)
            _replay->setSheetOpen(false);
    });
    _historySheet->show();
    _historySheet->raise();
    _historySheet->setFocus();
}

} // namespace vantrel
