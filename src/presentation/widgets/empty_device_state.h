// What the device lists show when no device is online: why discovery may be
// failing, a way to show this device's QR code, and a short guide to making a
// temporary LAN over a phone's hotspot with a button to retry the network.
// The guide's steps, notes and retry button open from its title (the title
// bar's refresh retries the network meanwhile): shown whole, the card would
// push the groups and the manual connection below the window's edge.
// It is as tall as what it shows, so the page around it scrolls, not it.
#pragma once

#include "presentation/texts/transfer_strings.h"

#include <QScrollArea>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantrel {

class EmptyDeviceState : public QScrollArea
{
    Q_OBJECT

public:
    explicit EmptyDeviceState(QWidget *parent = nullptr);

    void apply(const TransferStrings &strings, bool offersQr);

    QPushButton *showQrButton() const { return _showQr; }
    QPushButton *retryNetworkButton() const { return _retry; }
    QToolButton *guideToggle() const { return _guideToggle; }
    bool isGuideExpanded() const;
    void setGuideExpanded(bool expanded);
    // The guide's steps as shown.
    QStringList guideSteps() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void showQrRequested();
    void retryNetworkRequested();

private:
    QLabel *_title;
    QLabel *_hint;
    QPushButton *_showQr;
    QLabel *_guideTitle;
    QToolButton *_guideToggle;
    QWidget *_guideDetails;
    QLabel *_guideIntro;
    QVBoxLayout *_steps;
    QList<QLabel *> _stepLabels;
    QLabel *_lanIpNote;
    QLabel *_caveat;
    QPushButton *_retry;
};

} // namespace vantrel
