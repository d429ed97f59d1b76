// What the Guandan effects preview offers besides the live table: the effect
// pictures with their generated particle animation, and every packaged sound
// of the table in groups, with the voice lines of a pack in either language.
#pragma once

#include "application/guandan/guandan_audio_assets.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

namespace vantrel {

enum class GuandanDebugVisualMode
{
    burst,
    trail,
    ripple,
    raw
};

struct GuandanDebugVisualEffect
{
    QString id;
    QString label;
    QString imageAsset;
    GuandanDebugVisualMode mode = GuandanDebugVisualMode::raw;
    std::optional<QString> soundAsset;
    QColor color;
    // The picture's width as a share of the stage's shorter side.
    qreal sizeFactor = 0.7;
};

struct GuandanDebugSound
{
    QString label;
    QString assetPath;

    friend bool operator==(const GuandanDebugSound &, const GuandanDebugSound &) = default;
};

struct GuandanDebugSoundGroup
{
    QString title;
    QList<GuandanDebugSound> sounds;

    friend bool operator==(const GuandanDebugSoundGroup &,
                           const GuandanDebugSoundGroup &) = default;
};

enum class GuandanDebugVoiceLocale
{
    zhHans,
    enUs
};
QString localeTag(GuandanDebugVoiceLocale locale);
QString localeLabel(GuandanDebugVoiceLocale locale);

namespace guandan_debug {

const QList<GuandanDebugVisualEffect> &visualEffects();
// The six fixed groups, effects first and the Chinese rank callouts last.
const QList<GuandanDebugSoundGroup> &fixedSoundGroups();
// Pattern, rank and banter voices of one pack in one language.
QList<GuandanDebugSoundGroup> voiceSoundGroups(GuandanVoicePack pack,
                                               GuandanDebugVoiceLocale locale);
QString voicePackLabel(GuandanVoicePack pack);

// One particle of the preview animation at progress p in an area w x h;
// none while it has not started or has finished.
struct DebugParticle
{
    QPointF centre;
    qreal radius = 0;
    QColor color;
};
int debugParticleCount(GuandanDebugVisualMode mode);
std::optional<DebugParticle> debugParticle(int index, qreal progress, quint32 seed,
                                           GuandanDebugVisualMode mode, QSizeF area);

} // namespace guandan_debug

// The catalogue's stage: the table picture under a light veil and the
// current effect's preview, played once over 980 ms from when it is set.
class GuandanDebugEffectStage : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanDebugEffectStage(QWidget *parent = nullptr);
    // A new key restarts the animation.
    void play(const GuandanDebugVisualEffect &effect, const QString &key);
    // Holds the animation at v (screenshots, benchmarks).
    void showFrame(qreal v);
    qreal progress() const { return _value; }
    bool isRunning() const { return _animation.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    GuandanDebugVisualEffect _effect;
    QString _key;
    qreal _value = 1;
    QVariantAnimation _animation;
    QPixmap _ground;
};

} // namespace vantrel
