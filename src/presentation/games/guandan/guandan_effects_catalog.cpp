/*
 * Holds the fixed tables of effects, sounds and voice phrases that the preview offers, and paints
 * an effect on a small stage. The tables are function-local statics built on first use; the voice
 * groups are put together on each call, because their paths depend on pack and language. On the
 * stage, play() stores an effect and starts a linear run from 0 to 1, each tick stores the value
 * and asks for a repaint, and paintEvent() derives the whole picture from that one value. The
 * particles are computed afresh from effect id, index and progress, so no particle state is kept
 * between frames.
 */
#include "presentation/games/guandan/guandan_effects_catalog.h"

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_effect_timeline.h"
#include "presentation/games/guandan/guandan_glow.h"

#include <QPainter>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace fx = guandan_effects;
using Mode = GuandanDebugVisualMode;

namespace {

// These prefixes are built during static initialisation, while the tables using them are built on
// first call. The tables must therefore first be asked for after start-up, not from another file's
// static initialiser, where a prefix might not exist yet.
const QString imageRoot = u"assets/images/guandan/effects/"_s;
const QString soundRoot = u"assets/audio/guandan/"_s;

// Builds one table row, adding the folder prefixes so the table holds bare file names. A null
// sound leaves soundAsset unset, which playVisual() in the preview takes as a silent effect. The
// colour is read with its alpha byte, so it has to be written as 0xFFrrggbb to be opaque.
GuandanDebugVisualEffect visual(const char *id, const QString &label, const char *image, Mode mode,
                                const char *sound, QRgb color, qreal size)
{
    GuandanDebugVisualEffect e;
    e.id = QString::fromLatin1(id);
    e.label = label;
    e.imageAsset = imageRoot + QString::fromLatin1(image);
    e.mode = mode;
    if (sound)
        e.soundAsset = soundRoot + QString::fromLatin1(sound);
    e.color = QColor::fromRgba(color);
    e.sizeFactor = size;
    return e;
}

// File names are given without a folder; soundRoot goes in front of each. The order of the list is
// the order in which the preview lays out its buttons.
GuandanDebugSoundGroup group(const QString &title,
                             std::initializer_list<std::pair<QString, const char *>> sounds)
{
    GuandanDebugSoundGroup g{title, {}};
    for (const auto &[label, file] : sounds)
        g.sounds.append({label, soundRoot + QString::fromLatin1(file)});
    return g;
}

// One spoken phrase: the key goes into the asset lookup and is the same for both languages, while
// the two texts are only button labels.
struct Phrase
{
    const char *key;
    QString chinese;
    QString english;
};

} // namespace

// This tag does double duty: voiceSoundGroups() uses it to find voice files and the preview hands
// it to the sound factory, so both follow the same language. Any value other than enUs gives the
// Chinese tag.
QString localeTag(GuandanDebugVoiceLocale locale)
{
    return locale == GuandanDebugVoiceLocale::enUs ? u"en-US"_s : u"zh-Hans"_s;
}

QString localeLabel(GuandanDebugVoiceLocale locale)
{
    return locale == GuandanDebugVoiceLocale::enUs ? u"English"_s : u"中文"_s;
}

namespace guandan_debug {

// The preview takes the first row as its initial effect, so the list must not be empty. An id has
// to be unique and stable: it marks the selected button, is part of the stage's play key and seeds
// the particles, so renaming one also changes its particle pattern.
const QList<GuandanDebugVisualEffect> &visualEffects()
{
    static const QList<GuandanDebugVisualEffect> effects = {
        visual("landing-normal", u"落桌闪光"_s, "turn_connection_ripple_premium_v1.webp",
               Mode::ripple, "landing_normal.mp3", 0xFF2CB67D, 0.72),
        visual("bomb-burst-premium", u"炸场通用"_s, "bomb_burst_premium_v1.webp", Mode::burst,
               "landing_bomb.mp3", 0xFFF2665C, 0.64),
        visual("bomb-four", u"四炸冲击"_s, "bomb_four_burst_premium_v1.webp", Mode::burst,
               "bomb_four_impact_compact.mp3", 0xFFF2665C, 0.64),
        visual("bomb-five", u"五炸烈焰"_s, "bomb_five_burst_premium_v1.webp", Mode::burst,
               "bomb_five_impact_heavy.mp3", 0xFFF2665C, 0.64),
        visual("bomb-six-plus", u"六炸重爆"_s, "bomb_six_plus_burst_premium_v1.webp", Mode::burst,
               "missile_impact_heavy_table.mp3", 0xFFF1C453, 0.64),
        visual("joker-bomb", u"王炸陨石蘑菇云"_s, "joker_meteor_mushroom_premium_v1.webp",
               Mode::burst, "missile_impact_atomic_mushroom.mp3", 0xFFF1C453, 0.64),
        visual("straight-flush-bomb", u"同花顺扫光素材"_s,
               "bomb_straight_flush_trail_premium_v1.webp", Mode::trail,
               "straight_flush_precision_sweep.mp3", 0xFF3B82F6, 0.78),
        visual("straight-flush-trail", u"同花顺拖尾"_s, "straight_flush_trail_premium_v1.webp",
               Mode::trail, "landing_straight_flush.mp3", 0xFF3B82F6, 0.76),
        visual("turn-ripple", u"回合涟漪"_s, "turn_connection_ripple_premium_v1.webp", Mode::ripple,
               nullptr, 0xFF2CB67D, 0.72),
        visual("legacy-straight-flush", u"旧版拖尾素材"_s, "straight_flush_trail.webp", Mode::raw,
               nullptr, 0xFFF2665C, 0.74),
        visual("legacy-turn-ripple", u"旧版涟漪素材"_s, "turn_connection_ripple.webp", Mode::raw,
               nullptr, 0xFFF2665C, 0.66),
    };
    return effects;
}

// One file may stand in several groups; bomb_four_impact_compact.mp3, for example, is in both the
// first and the second. The preview marks its sound buttons by path, so both buttons light up
// together. The first sound of the first group is the preview's initial selection, so neither may
// be empty.
const QList<GuandanDebugSoundGroup> &fixedSoundGroups()
{
    static const QList<GuandanDebugSoundGroup> groups = {
        group(u"牌型音效"_s, {{u"单张"_s, "single.mp3"},
                              {u"对子"_s, "pair.mp3"},
                              {u"三张"_s, "triple.mp3"},
                              {u"三带二"_s, "full_house.mp3"},
                              {u"顺子"_s, "straight.mp3"},
                              {u"连对"_s, "pair_straight.mp3"},
                              {u"钢板"_s, "triple_straight.mp3"},
                              {u"炸弹"_s, "bomb_four_impact_compact.mp3"},
                              {u"同花顺"_s, "straight_flush_precision_sweep.mp3"},
                              {u"王炸"_s, "missile_impact_atomic_mushroom.mp3"}}),
        group(u"炸弹分级音效"_s, {{u"四炸投掷"_s, "bomb_throw_light.mp3"},
                                  {u"四炸小爆"_s, "bomb_four_impact_compact.mp3"},
                                  {u"五炸投掷"_s, "bomb_throw_medium.mp3"},
                                  {u"五炸重爆"_s, "bomb_five_impact_heavy.mp3"},
                                  {u"同花顺扫场"_s, "straight_flush_precision_sweep.mp3"},
                                  {u"王炸蓄能"_s, "joker_bomb_royal_charge.mp3"},
                                  {u"王炸俯冲"_s, "joker_bomb_dive_scream.mp3"},
                                  {u"王炸蘑菇云升腾"_s, "joker_bomb_mushroom_rise.mp3"},
                                  {u"火箭发射"_s, "missile_launch.mp3"},
                                  {u"火箭飞行"_s, "missile_fly.mp3"},
                                  {u"火箭制动"_s, "missile_airbrake.mp3"},
                                  {u"六炸落点重爆"_s, "missile_impact_heavy_table.mp3"},
                                  {u"王炸蘑菇云"_s, "missile_impact_atomic_mushroom.mp3"}}),
        group(u"落桌音效"_s, {{u"普通落桌"_s, "landing_normal.mp3"},
                              {u"炸弹落桌"_s, "landing_bomb.mp3"},
                              {u"同花顺落桌"_s, "landing_straight_flush.mp3"},
                              {u"王炸落桌"_s, "landing_joker_bomb.mp3"}}),
        group(u"牌局事件音效"_s, {{u"不要"_s, "pass.mp3"},
                                  {u"准备"_s, "ready.mp3"},
                                  {u"发牌"_s, "deal.mp3"},
                                  {u"进贡"_s, "tribute.mp3"},
                                  {u"还贡"_s, "return.mp3"},
                                  {u"结算"_s, "score.mp3"}}),
        group(u"牌型人声"_s, {{u"对子人声"_s, "voice_pair.m4a"},
                              {u"顺子人声"_s, "voice_straight.m4a"},
                              {u"同花顺人声"_s, "voice_straight_flush.m4a"},
                              {u"四炸人声"_s, "voice_bomb_four.m4a"},
                              {u"五炸人声"_s, "voice_bomb_five.m4a"},
                              {u"六炸人声"_s, "voice_bomb_six.m4a"},
                              {u"七炸人声"_s, "voice_bomb_seven.m4a"},
                              {u"八炸人声"_s, "voice_bomb_eight.m4a"},
                              {u"王炸人声"_s, "voice_joker_bomb.m4a"}}),
        group(u"点数语音"_s, {{u"二"_s, "rank_two.m4a"},
                              {u"三"_s, "rank_three.m4a"},
                              {u"四"_s, "rank_four.m4a"},
                              {u"五"_s, "rank_five.m4a"},
                              {u"六"_s, "rank_six.m4a"},
                              {u"七"_s, "rank_seven.m4a"},
                              {u"八"_s, "rank_eight.m4a"},
                              {u"九"_s, "rank_nine.m4a"},
                              {u"十"_s, "rank_ten.m4a"},
                              {u"勾"_s, "rank_jack.m4a"},
                              {u"圈"_s, "rank_queen.m4a"},
                              {u"老K"_s, "rank_king.m4a"},
                              {u"尖"_s, "rank_ace.m4a"},
                              {u"小王"_s, "rank_small_joker.m4a"},
                              {u"大王"_s, "rank_big_joker.m4a"}}),
    };
    return groups;
}

// The phrase tables hold both languages and are built once; a call only picks the label text and
// asks for the paths. Pack and language together decide the result, so a caller showing these
// groups has to fetch them again when either changes.
QList<GuandanDebugSoundGroup> voiceSoundGroups(GuandanVoicePack pack,
                                               GuandanDebugVoiceLocale locale)
{
    // Where a pattern is spoken with a rank, one sample stands for it, such as the ace for a
    // single or jacks for a pair. The key rank_ace is in the rank table too, so the two entries
    // ask for the same asset.
    static const QList<Phrase> patterns = {
        {"rank_ace", u"单张 A"_s, u"Single A"_s},
        {"pair_jack", u"对子 J"_s, u"Pair J"_s},
        {"triple_queen", u"三张 Q"_s, u"Triple Q"_s},
        {"full_house", u"三带二"_s, u"Full house"_s},
        {"straight", u"顺子"_s, u"Straight"_s},
        {"pair_straight", u"连对"_s, u"Pair straight"_s},
        {"triple_straight", u"钢板"_s, u"Triple straight"_s},
        {"straight_flush", u"同花顺"_s, u"Straight flush"_s},
        {"bomb_four", u"炸"_s, u"Bomb"_s},
        {"bomb_five", u"五炸"_s, u"Five-card bomb"_s},
        {"bomb_six", u"六炸"_s, u"Six-card bomb"_s},
        {"bomb_seven", u"七炸"_s, u"Seven-card bomb"_s},
        {"bomb_eight", u"八炸"_s, u"Eight-card bomb"_s},
        {"joker_bomb", u"王炸"_s, u"Joker bomb"_s},
    };
    static const QList<Phrase> ranks = {
        {"rank_two", u"二"_s, u"Two"_s},
        {"rank_three", u"三"_s, u"Three"_s},
        {"rank_four", u"四"_s, u"Four"_s},
        {"rank_five", u"五"_s, u"Five"_s},
        {"rank_six", u"六"_s, u"Six"_s},
        {"rank_seven", u"七"_s, u"Seven"_s},
        {"rank_eight", u"八"_s, u"Eight"_s},
        {"rank_nine", u"九"_s, u"Nine"_s},
        {"rank_ten", u"十"_s, u"Ten"_s},
        {"rank_jack", u"J"_s, u"Jack"_s},
        {"rank_queen", u"Q"_s, u"Queen"_s},
        {"rank_king", u"K"_s, u"King"_s},
        {"rank_ace", u"A"_s, u"Ace"_s},
        {"rank_small_joker", u"小王"_s, u"Small joker"_s},
        {"rank_big_joker", u"大王"_s, u"Big joker"_s},
    };
    // These labels exist in Chinese only. With enUs the group's title suffix and its asset paths
    // change, but the button texts stay as they are here.
    static const QList<std::pair<const char *, QString>> banter = {
        {"slow_turtle", u"催牌"_s},         {"partner_tactics", u"夸队友"_s},
        {"bomb_table_work", u"炸弹反应"_s}, {"win_clap_control", u"赢牌"_s},
        {"lose_make_you_happy", u"输牌"_s},
    };
    const bool english = locale == GuandanDebugVoiceLocale::enUs;
    const QString tag = localeTag(locale);
    // Tells the language in each title; with enUs the first group is called "牌型语音 · English".
    const QString suffix = u" · "_s + localeLabel(locale);
    // Turns a phrase table into a group. The lambda captures by reference, which is fine because
    // it is used only within this call.
    const auto phrases = [&](const QString &title, const QList<Phrase> &list) {
        GuandanDebugSoundGroup g{title + suffix, {}};
        for (const Phrase &p : list)
            g.sounds.append(
                {english ? p.english : p.chinese,
                 GuandanAudioAssets::voicePhraseAsset(pack, QString::fromLatin1(p.key), tag)});
        return g;
    };
    GuandanDebugSoundGroup banterGroup{u"互动语音"_s + suffix, {}};
    for (const auto &[id, label] : banter)
        banterGroup.sounds.append(
            {label, GuandanAudioAssets::banterVoiceAsset(pack, QString::fromLatin1(id), tag)});
    return {phrases(u"牌型语音"_s, patterns), phrases(u"点数语音"_s, ranks), banterGroup};
}

QString voicePackLabel(GuandanVoicePack pack)
{
    // The switch has no default, so a compiler with switch warnings on can point out a new pack
    // without a label. The last pack leaves through break and shares the final return, which also
    // covers a value outside the enum.
    switch (pack) {
    case GuandanVoicePack::vivi:
        return u"Vivi"_s;
    case GuandanVoicePack::sunnyYouth:
        return u"阳光青年"_s;
    case GuandanVoicePack::softFriend:
        return u"柔美女声"_s;
    case GuandanVoicePack::lateNightPodcast:
        break;
    }
    return u"深夜播客"_s;
}

// The stage loops over indices from 0 up to this count. Raw gives 0, so that loop does not run at
// all for a plain picture.
int debugParticleCount(Mode mode)
{
    switch (mode) {
    case Mode::burst:
        return 34;
    case Mode::trail:
        return 26;
    case Mode::ripple:
        return 18;
    case Mode::raw:
        break;
    }
    return 0;
}

// Works out one particle from its arguments alone, so the same call gives the same particle on
// each repaint. The order of the random draws is part of the result: delay, radius, d3, then those
// of the mode. Inserting or moving a draw changes every value taken after it.
std::optional<DebugParticle> debugParticle(int index, qreal progress, quint32 seed, Mode mode,
                                           QSizeF area)
{
    const qreal w = area.width();
    const qreal h = area.height();
    if (progress <= 0 || w <= 0 || h <= 0)
        return std::nullopt;
    // Each index gets its own seed, 8191 apart, so particle 5 can be computed without running
    // through the first five. Widening to 64 bits before adding avoids wrapping at 32 bits.
    fx::SeededRandom random(quint64(seed) + 8191ull * quint64(index));
    const qreal delay = 0.16 * random.next();
    // Rescales the progress to this particle's own life, which begins after its delay and ends at
    // 1 for all. With a draw of 0.5 the delay is 0.08, and at progress 0.54 local is 0.46 / 0.92 =
    // 0.5. At progress 1 each particle has finished, so the final frame shows none.
    const qreal local = fx::clamp01((progress - delay) / (1 - delay));
    if (local <= 0 || local >= 1)
        return std::nullopt;
    static constexpr QRgb colors[] = {0xFFF1C453, 0xFFF2665C, 0xFF2CB67D, 0xFF3B82F6};
    QColor color = QColor::fromRgba(colors[index % 4]);
    // Half a sine wave: the particle fades in from nothing, is opaque at the middle of its life
    // and fades out again, so it neither pops up nor vanishes abruptly.
    color.setAlphaF(fx::clamp01(std::sin(M_PI * local)));
    const qreal t = fx::easeOutCubic(local);
    DebugParticle particle;
    particle.color = color;
    // The size follows the shorter side, from 0.01 of it upwards. On a 600 x 300 stage a draw of
    // 0.5 gives 0.017 * 300 = 5.1 pixels.
    particle.radius = (0.01 + 0.014 * random.next()) * std::min(w, h);
    const qreal d3 = random.next();
    switch (mode) {
    case Mode::trail:
        // Particles sweep from 14% to 86% of the width, each on a level of its own: d3 = 0.5 keeps
        // it at 0.46 of the height, and 0 puts it 0.17 of the height above that.
        particle.centre = {w * (0.14 + 0.72 * t), 0.46 * h + 0.34 * h * (d3 - 0.5)};
        break;
    case Mode::ripple: {
        // A separate draw for the vertical angle spreads the particles over an area; with one
        // shared angle they would all sit on a single ellipse.
        const qreal d4 = random.next();
        particle.centre = {w / 2 + 0.28 * w * t * std::cos(2 * M_PI * d3),
                           0.46 * h + 0.18 * h * t * std::sin(2 * M_PI * d4)};
        break;
    }
    case Mode::burst: {
        const qreal d4 = random.next();
        const qreal d5 = random.next();
        const qreal d6 = random.next();
        // Angle and reach are drawn separately for each axis. The last term grows with the square
        // of local and pulls the particle down, by up to 0.12 of the height, so the burst seems to
        // fall as it fades.
        particle.centre = {w / 2 + w * t * (0.18 + 0.28 * d4) * std::cos(2 * M_PI * d3),
                           0.46 * h + h * t * (0.12 + 0.26 * d6) * std::sin(2 * M_PI * d5) +
                               0.12 * h * local * local};
        break;
    }
    case Mode::raw:
        return std::nullopt;
    }
    return particle;
}

} // namespace guandan_debug

// --- stage ---------------------------------------------------------------------------

GuandanDebugEffectStage::GuandanDebugEffectStage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-debug-stage"_s);
    setMinimumHeight(240);
    // The animation supplies a plain linear value; the easing curves are applied when painting, so
    // a frame held by showFrame() looks the same as that moment of a run.
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    _animation.setDuration(980);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _value = v.toReal();
        update();
    });
}

// The key decides whether this is a new play. With the key of the last call, effect and accessible
// name are stored but the animation is left alone, so a replay of the same effect needs a
// different key; the preview builds its counter into it.
void GuandanDebugEffectStage::play(const GuandanDebugVisualEffect &effect, const QString &key)
{
    _effect = effect;
    setAccessibleName(effect.label);
    if (key == _key)
        return;
    _key = key;
    _animation.stop();
    // With reduced motion the stage goes straight to the finished picture, and the animation is
    // not started.
    if (fx::reducedMotion()) {
        _value = 1;
    } else {
        _value = 0;
        _animation.start();
    }
    update();
}

void GuandanDebugEffectStage::showFrame(qreal v)
{
    // Stopping first keeps a running animation from overwriting the held value on its next tick.
    // The key is untouched, so a later play() with the same key does not start the run again.
    _animation.stop();
    _value = fx::clamp01(v);
    update();
}

void GuandanDebugEffectStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cached background fits one size only. A null pixmap tells the next paintEvent() to build
    // a new one.
    _ground = QPixmap();
}

void GuandanDebugEffectStage::paintEvent(QPaintEvent *)
{
    namespace debug = guandan_debug;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF area = size();
    if (_ground.isNull()) {
        // The table picture covering the stage under a 16% black veil, made once per size.
        const qreal dpr = devicePixelRatioF();
        // The pixmap is sized in device pixels but, once its ratio is set, painted in stage
        // coordinates: a 600 x 300 stage at ratio 2 gets 1200 x 600 pixels. The green fill remains
        // as the background when the table picture cannot be loaded.
        _ground = QPixmap((area * dpr).toSize());
        _ground.setDevicePixelRatio(dpr);
        _ground.fill(QColor(0x17, 0x4D, 0x3E));
        QPainter g(&_ground);
        const QPixmap table =
            guandan_art::asset(u"assets/images/guandan/table/table_premium_v1.webp"_s);
        if (!table.isNull()) {
            // Fills the stage without distortion and crops what sticks out evenly on both sides. A
            // 1600 x 900 picture on a 600 x 300 stage becomes 600 x 337.5 and starts at y =
            // -18.75.
            const QSizeF cover = QSizeF(table.size()).scaled(area, Qt::KeepAspectRatioByExpanding);
            g.drawPixmap(QRectF(QPointF((area.width() - cover.width()) / 2,
                                        (area.height() - cover.height()) / 2),
                                cover),
                         table, QRectF(table.rect()));
        }
        g.fillRect(QRectF(QPointF(), area), QColor(0, 0, 0, int(0.16 * 255)));
    }
    p.drawPixmap(0, 0, _ground);
    // Before the first play() the effect has no id, and the stage shows only the table.
    if (_effect.id.isEmpty())
        return;

    const qreal v = _value;
    // The curves share the linear v: pr drives fades, movement and most sizes, while q is used
    // only to scale the effect's own picture.
    const qreal pr = fx::easeOutCubic(v);
    const qreal q = fx::easeOutBack(v);
    const qreal s = std::min(area.width(), area.height());
    // A raw effect is shown nearly as it is: no particles, glow, ring or cards, just the picture
    // at a steady 0.92 opacity, growing from 0.88 to 0.92 of its size, and the ribbon.
    const bool raw = _effect.mode == GuandanDebugVisualMode::raw;
    const QPointF centre(area.width() / 2, area.height() / 2);
    // Fits the picture into a square of side width, so a 400 x 200 picture with width 100 is drawn
    // 100 x 50. It is drawn around the origin after the translation, so scaling grows it from its
    // middle, and shift stays in unscaled stage pixels. A picture that cannot be loaded is
    // skipped.
    const auto drawImage = [&](const QString &path, qreal width, qreal opacity, qreal scale,
                               QPointF shift) {
        const QPixmap image = guandan_art::asset(path);
        if (image.isNull() || width <= 0)
            return;
        const QSizeF fitted =
            QSizeF(image.size()).scaled(QSizeF(width, width), Qt::KeepAspectRatio);
        p.save();
        p.setOpacity(fx::clamp01(opacity));
        p.translate(centre + shift);
        p.scale(scale, scale);
        p.drawPixmap(
            QRectF(-fitted.width() / 2, -fitted.height() / 2, fitted.width(), fitted.height()),
            image, QRectF(image.rect()));
        p.restore();
    };

    // 1. Particles over the whole stage.
    const quint32 seed = fx::stableSeed(_effect.id);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < debug::debugParticleCount(_effect.mode); ++i) {
        if (const auto particle = debug::debugParticle(i, pr, seed, _effect.mode, area)) {
            p.setBrush(particle->color);
            p.drawEllipse(particle->centre, particle->radius, particle->radius);
        }
    }
    // 2. The glow.
    if (!raw)
        drawImage(u"assets/images/guandan/effects/turn_connection_ripple_premium_v1.webp"_s,
                  0.72 * s, 0.24 + 0.28 * pr, 0.8 + 0.22 * pr, {});
    // 3. The ring of a burst.
    if (_effect.mode == GuandanDebugVisualMode::burst) {
        // The ring grows from 0.5 to 1.22 of its size while fade runs from 1 to 0, so nothing of
        // it is left in the finished picture. The scale applies to the outline's thickness too.
        const qreal fade = 1 - fx::clamp01(pr);
        const qreal width = 0.6 * s;
        p.save();
        p.translate(centre);
        p.scale(0.5 + 0.72 * pr, 0.5 + 0.72 * pr);
        const QRectF ring(-width / 2, -0.31 * width, width, 0.62 * width);
        const QPixmap glow =
            guandan_glow::ovalGlow(ring.size(), _effect.color, 24, 8, devicePixelRatioF());
        // The glow is centred by its own logical size, not by that of the ring. The source
        // rectangle, in contrast, is in the pixmap's device pixels.
        const QSizeF glowSize = glow.deviceIndependentSize();
        p.setOpacity(0.24 * fade);
        p.drawPixmap(QRectF(QPointF(-glowSize.width() / 2, -glowSize.height() / 2), glowSize), glow,
                     QRectF(glow.rect()));
        // The outline carries its strength in its colour. Without this reset the glow's opacity
        // would multiply into it, giving 0.24 * 0.46 = 0.11 at the start instead of 0.46.
        p.setOpacity(1);
        p.setBrush(Qt::NoBrush);
        QColor line = _effect.color;
        line.setAlphaF(0.46 * fade);
        p.setPen(QPen(line, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(ring);
        p.restore();
    }
    // 4. The effect's own picture.
    drawImage(_effect.imageAsset, _effect.sizeFactor * s, raw ? 0.92 : 0.32 + 0.5 * pr,
              raw ? 0.88 + 0.04 * pr : 0.72 + 0.28 * q,
              QPointF(_effect.mode == GuandanDebugVisualMode::trail ? -34 * (1 - pr) : 0, 0));
    // 5. A fan of five cards near the bottom.
    if (!raw) {
        static const QStringList faces = {u"10"_s, u"J"_s, u"Q"_s, u"K"_s, u"A"_s};
        const QSizeF card(46, 66);
        const qreal rowWidth = 5 * card.width() + 4 * 6;
        // The cards start 14 pixels above their resting place and settle as pr reaches 1. On a
        // stage 300 high and at least as wide, the top edge moves from 172 to 186.
        const qreal top = area.height() - 0.16 * s - card.height() - 14 * (1 - fx::clamp01(pr));
        p.setFont(QFont(p.font().family(), 15, QFont::Black));
        for (int i = 0; i < 5; ++i) {
            // Centre of card i. The row is 5 * 46 + 4 * 6 = 254 wide, so the first centre lies 104
            // left of the middle, each next one 52 further right, and the third exactly in the
            // middle.
            const QPointF at(centre.x() - rowWidth / 2 + i * (card.width() + 6) + card.width() / 2,
                             top + card.height() / 2);
            p.save();
            p.translate(at);
            // The cards fan out as they settle: the middle one stays upright and the outer two end
            // at 0.08 radians, about 4.6 degrees, to either side.
            p.rotate(qRadiansToDegrees((i - 2) * 0.04 * pr));
            const QRectF face(-card.width() / 2, -card.height() / 2, card.width(), card.height());
            p.setPen(QPen(QColor(0, 0, 0, 40), 1));
            p.setBrush(QColor(0xFF, 0xFB, 0xF2));
            p.drawRoundedRect(face, 6, 6);
            p.setPen(QColor(0xD1, 0x2A, 0x2A));
            p.drawText(face, Qt::AlignCenter, faces[i]);
            p.restore();
        }
    }
    // 6. The ribbon with the effect's name.
    {
        p.save();
        p.setOpacity(fx::clamp01(pr));
        QFont font = p.font();
        font.setPixelSize(15);
        font.setWeight(QFont::Black);
        p.setFont(font);
        // Measured with the very font that draws the label, so the pill always leaves 16 pixels on
        // each side of the text. Its corner radius of 15 is half its height, which makes the ends
        // round.
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(_effect.label);
        const QRectF pill(centre.x() - textWidth / 2 - 16, 28, textWidth + 32, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0x18, 0x16, 220));
        p.drawRoundedRect(pill, 15, 15);
        p.setPen(QColor(0xF1, 0xC4, 0x53));
        p.drawText(pill, Qt::AlignCenter, _effect.label);
        p.restore();
    }
}

} // namespace vantrel
