// The dialogs of starting a game in a group chat: which game, which Werewolf
// variant, and the confirmation before a running table is closed. The pickers
// speak the hub's language; the Guandan and Hold'em confirmations are the
// fixed Chinese ones of those tables.
#pragma once

#include "domain/gamehub/game_catalog.h"
#include "domain/werewolf/werewolf_enums.h"
#include "presentation/texts/transfer_language.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace vantrel {

// None when closed without a choice.
QCoro::Task<std::optional<GamePackageManifest>>
pickGroupGamePackage(QWidget *context, QList<GamePackageManifest> candidates,
                     TransferLanguage language);
QCoro::Task<std::optional<WerewolfGameVariant>> pickWerewolfVariant(QWidget *context,
                                                                    TransferLanguage language);

enum class GameExitConfirmation
{
    guandan,
    // The Hold'em table this device hosts.
    texasHoldem,
    // A seat at another device's Hold'em table: leaving closes nothing.
    texasHoldemSeat,
};
// True only through the dialog's exit button.
QCoro::Task<bool> confirmGameExit(QWidget *context, GameExitConfirmation which);

// The same confirmation in the words of a game's own catalogue: a host
// leaving a room that other devices sit in.
struct GameExitTexts
{
    QString title;
    QString body;
    QString keepPlaying;
    QString leave;
};
QCoro::Task<bool> confirmGameExit(QWidget *context, GameExitTexts texts);

// The dialogs above as they open, not yet shown. A picker finishes with 100
// plus the index of the tapped row, the exit confirmation is accepted by its
// exit button.
QDialog *makeGroupGamePicker(QWidget *context, const QList<GamePackageManifest> &candidates,
                             TransferLanguage language);
QDialog *makeWerewolfVariantPicker(QWidget *context, TransferLanguage language);
QDialog *makeGameExitDialog(QWidget *context, const GameExitTexts &texts);

} // namespace vantrel
