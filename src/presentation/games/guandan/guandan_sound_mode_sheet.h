// The sound mode sheet ("声音设置") over the Guandan table: four tiles, from
// every sound on to none, the current mode filled and checked. Tapping a tile
// reports its mode; tapping outside or Escape closes without a choice.
#pragma once

#include "application/guandan/guandan_sound_effects.h"

#include "presentation/games/guandan/guandan_bottom_sheet.h"

namespace vantrel {

// The mute button's tooltip for a mode ("声音设置" only with every sound on).
QString guandanSoundMuteModeLabel(GuandanSoundMuteMode mode);
QString guandanSoundMuteModeName(GuandanSoundMuteMode mode);

class GuandanSoundModeSheet : public GuandanBottomSheet
{
    Q_OBJECT

public:
    GuandanSoundModeSheet(GuandanSoundMuteMode current, QWidget *parent = nullptr);

Q_SIGNALS:
    void chosen(vantrel::GuandanSoundMuteMode mode);
};

} // namespace vantrel
