// A page for watching and hearing the Guandan table's effects without a
// game. Live table: the real tablet table staged with one of five plays
// (bombs of four, five and six, a straight flush, the joker bomb), replayed
// on demand or in turn with the event's real sounds. Catalogue: each effect
// picture with a generated particle animation, and a button for every
// packaged sound, the voice lines of each pack in Chinese and English.
#pragma once

#include "application/guandan/guandan_sound_effects.h"
#include "presentation/games/guandan/guandan_effect_cues.h"
#include "presentation/games/guandan/guandan_effects_catalog.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QStackedLayout;

namespace vantrel {

class ElidedLabel;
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
    enum class Mode
    {
        liveTable,
        catalog
    };
    // Makes the page's own sounds for a language and a volume (0..1).
    using SoundFactory =
        std::function<std::shared_ptr<GuandanSoundEffects>(const QString &localeTag, double)>;

    static constexpr double defaultVolume = 0.78;

    explicit GuandanEffectsPreview(std::function<void()> onBack = {}, SoundFactory makeSounds = {},
                                   QWidget *parent = nullptr);
    ~GuandanEffectsPreview() override;

    // The width the window's own controls take at the top right corner: the
    // title bars keep clear of it.
    void setTopRightCorner(int width);

    static const QList<GuandanPreviewTableEffect> &tableEffects();
    // The staged table of an effect: north has just played its cards.
    static GuandanGameSnapshot liveTableSnapshot(const GuandanPreviewTableEffect &effect);
    // Play number `counter` of an effect as north's play event, and its cue.
    static GuandanEventPtr gameEvent(const GuandanPreviewTableEffect &effect, int counter);
    static GuandanVisualEffectCue visualEffectCue(const GuandanPreviewTableEffect &effect,
                                                  int counter);

    // Live table; nothing while the page is not shown.
    void playTableEffect(const GuandanPreviewTableEffect &effect);
    void setAutoPlaying(bool on);
    // Leaving the live table stops auto-play.
    void setMode(Mode mode);
    // Catalogue.
    void playVisual(const GuandanDebugVisualEffect &effect);
    void playSound(const GuandanDebugSound &sound);
    void setVoicePack(GuandanVoicePack pack);
    void setVoiceLocale(GuandanDebugVoiceLocale locale);
    void setVolume(double volume);

    Mode mode() const { return _mode; }
    bool isAutoPlaying() const { return _autoPlaying; }
    int counter() const { return _counter; }
    QString currentEffectId() const { return _current.id; }
    QString currentVisualId() const { return _visual.id; }
    QString currentSoundPath() const { return _sound.assetPath; }
    QString lastPlayedLabel() const { return _lastPlayed; }
    double volume() const { return _volume; }
    GuandanVoicePack voicePack() const { return _pack; }
    GuandanDebugVoiceLocale voiceLocale() const { return _locale; }
    GuandanSoundEffects *sounds() const { return _sounds.get(); }
    GuandanGameScreen *table() const { return _table; }
    GuandanDebugEffectStage *stage() const { return _stage; }
    // The fixed groups, then the voices of the current pack and language.
    QList<GuandanDebugSoundGroup> soundGroups() const;
    // The page is for a landscape screen only.
    QList<Qt::ScreenOrientation> allowedOrientations() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeModeSwitch(QWidget *parent);
    QWidget *makeTitleBar(const QString &backKey, QWidget *parent);
    QWidget *makeLivePage();
    QWidget *makeCatalogPage();
    void rebuildControls();
    void rebuildSounds();
    void rebuildTable();
    void refresh();

    std::function<void()> _onBack;
    SoundFactory _makeSounds;
    std::shared_ptr<GuandanSoundEffects> _sounds;
    Mode _mode = Mode::liveTable;
    GuandanPreviewTableEffect _current;
    GuandanDebugVisualEffect _visual;
    GuandanDebugSound _sound;
    GuandanDebugVoiceLocale _locale = GuandanDebugVoiceLocale::zhHans;
    GuandanVoicePack _pack = GuandanVoicePack::vivi;
    double _volume = defaultVolume;
    int _counter = 0;
    bool _autoPlaying = false;
    QString _lastPlayed;
    QTimer _autoPlay;

    QStackedLayout *_pages;
    QList<QList<QAbstractButton *>> _modeButtons;
    GuandanGameScreen *_table = nullptr;
    QAbstractButton *_autoButton = nullptr;
    QList<QPushButton *> _effectButtons;
    QList<QSlider *> _volumeSliders;
    ElidedLabel *_last = nullptr;
    // The width the window's own controls take at the top right corner.
    int _topRightCorner = 0;
    QList<QBoxLayout *> _titleRows;
    QBoxLayout *_catalogBody = nullptr;
    GuandanDebugEffectStage *_stage = nullptr;
    QLabel *_stageHeading = nullptr;
    QLabel *_stageLine = nullptr;
    QLabel *_soundLabel = nullptr;
    QWidget *_controls = nullptr;
    QList<std::pair<QPushButton *, QString>> _visualButtons;
    QList<std::pair<QPushButton *, QString>> _soundButtons;
    QList<std::pair<QPushButton *, GuandanVoicePack>> _packButtons;
    QList<std::pair<QPushButton *, GuandanDebugVoiceLocale>> _localeButtons;
};

} // namespace vantrel
