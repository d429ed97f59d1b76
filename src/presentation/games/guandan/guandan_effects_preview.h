// A page for watching the Guandan table's play animations without a game:
// the real tablet table staged with one of five plays (bombs of four, five
// and six, a straight flush, the joker bomb), replayed on demand or in turn.
#pragma once

#include "presentation/games/guandan/guandan_effect_cues.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vantrel {

class GuandanGameScreen;

struct GuandanPreviewTableEffect
{
    QString id;
    QString label;
    QString trickLabel;
    QString pattern;
    QList<GuandanCard> cards;
};

class GuandanEffectsPreview : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanEffectsPreview(std::function<void()> onBack = {}, QWidget *parent = nullptr);
    ~GuandanEffectsPreview() override;

    static const QList<GuandanPreviewTableEffect> &tableEffects();
    // The staged table of an effect: north has just played its cards.
    static GuandanGameSnapshot liveTableSnapshot(const GuandanPreviewTableEffect &effect);
    // The cue of play number `counter` of an effect, made from its play event.
    static GuandanVisualEffectCue visualEffectCue(const GuandanPreviewTableEffect &effect,
                                                  int counter);

    void playTableEffect(const GuandanPreviewTableEffect &effect);
    void setAutoPlaying(bool on);
    bool isAutoPlaying() const { return _autoPlaying; }
    int counter() const { return _counter; }
    QString currentEffectId() const { return _current.id; }
    QString lastPlayedLabel() const { return _lastPlayed; }
    GuandanGameScreen *table() const { return _table; }

private:
    void rebuildTable();
    void refreshPanel();

    std::function<void()> _onBack;
    GuandanPreviewTableEffect _current;
    int _counter = 0;
    bool _autoPlaying = false;
    QString _lastPlayed;
    QTimer _autoPlay;
    GuandanGameScreen *_table = nullptr;
    QWidget *_panel;
    QPushButton *_autoButton;
    QList<QPushButton *> _effectButtons;
    QLabel *_last;
};

} // namespace vantrel
