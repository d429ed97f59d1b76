// The sounds of the Hold'em table: effects, spoken announcements and music.
// Every operation completes without error; the screen does not wait for them.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TexasHoldemSoundEffects
{
public:
    virtual ~TexasHoldemSoundEffects() = default;
    virtual QCoro::Task<void> playDeal() = 0;
    virtual QCoro::Task<void> playChipPlace() = 0;
    virtual QCoro::Task<void> playAllIn(QString localeTag) = 0;
    virtual QCoro::Task<void> playWin(bool big) = 0;
    virtual QCoro::Task<void> playLoss() = 0;
    virtual QCoro::Task<void> playCoinCollect(bool big) = 0;
    virtual QCoro::Task<void> playVoice(QString phrase, QString localeTag) = 0;
    virtual QCoro::Task<void> playTableMusic() = 0;
    virtual QCoro::Task<void> dispose() = 0;
};

} // namespace vantrel
