// The sound mode sheet ("声音设置") over the Guandan table: four tiles, from
// every sound on to none, the current mode filled and checked. Tapping a tile
// reports its mode; tapping outside or Escape closes without a choice.
#pragma once

#include "application/guandan/guandan_sound_effects.h"

#include <QWidget>

namespace vantrel {

// The mute button's tooltip for a mode ("声音设置" only with every sound on).
QString guandanSoundMuteModeLabel(GuandanSoundMuteMode mode);
QString guandanSoundMuteModeName(GuandanSoundMuteMode mode);

class GuandanSoundModeSheet : public QWidget
{
    Q_OBJECT

public:
    GuandanSoundModeSheet(GuandanSoundMuteMode current, QWidget *parent = nullptr);

Q_SIGNALS:
    void chosen(vantrel::GuandanSoundMuteMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_panel;
};

} // namespace vantrel
