// The pieces the Hold'em host lobby is built from: the number stepper, a
// nearby table's join row (also used over the host's running table), the
// painted preview of the table with its seats, and the waiting screen of a
// seat whose host has not dealt yet. None keeps state of its own.
#pragma once

#include "domain/holdem/texas_holdem_lan_room.h"

#include <QRectF>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace vantrel {

// The lobby's dark gold look, shared by its parts.
namespace holdemlobby {
QColor lobbyGold();
QColor lobbyPaleGold();
QColor lobbyPanelFill();
QColor lobbyBackground();
// A dark rounded panel with a thin border.
QWidget *lobbyGlassPanel(QWidget *parent);
QLabel *lobbyLabel(const QString &text, int pixelSize, bool bold, const QColor &color,
                   QWidget *parent);
// Makes `page` a dark page named `name` filled by one frameless scroll area,
// which it returns for the page's content.
QScrollArea *lobbyScrollPage(QWidget *page, const QString &name);
} // namespace holdemlobby

class HoldemLobbyStepper : public QWidget
{
    Q_OBJECT

public:
    HoldemLobbyStepper(const QString &label, const QString &key, QWidget *parent = nullptr);
    // Shows the value; the buttons report what they would set.
    void apply(qint64 value, qint64 min, qint64 max, qint64 step);
    std::function<void(qint64)> onChanged;

    QToolButton *minusButton() const { return _minus; }
    QToolButton *plusButton() const { return _plus; }

private:
    QLabel *_value;
    QToolButton *_minus;
    QToolButton *_plus;
    qint64 _shown = 0;
    qint64 _min = 0;
    qint64 _max = 0;
    qint64 _step = 1;
};

// A nearby table: title, lock, host and seats, and its join button.
QWidget *holdemRoomJoinRow(const TexasHoldemLanRoomAnnouncement &room, bool joining,
                           const QString &keyPrefix, std::function<void()> onJoin, QWidget *parent);

// Where seat `index` of `seatCount` stands in a preview box of `size`.
QRectF holdemLobbyPreviewSeatRect(int index, int seatCount, QSizeF size);

class HoldemLobbyTablePreview : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemLobbyTablePreview(QWidget *parent = nullptr);
    void apply(int joinedPlayerCount, int seatCount, qint64 potPreview);
    // The label under a seat ("P1", "空位").
    QString seatLabel(int index) const;
    int seatCount() const { return _seatCount; }
    qint64 pot() const { return _pot; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _joined = 0;
    int _seatCount = 2;
    qint64 _pot = 0;
};

class TexasHoldemWaitingForStartScreen : public QWidget
{
    Q_OBJECT

public:
    explicit TexasHoldemWaitingForStartScreen(QWidget *parent = nullptr);
    void apply(const QString &message);

private:
    QLabel *_message;
};

} // namespace vantrel
