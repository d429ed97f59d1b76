// The Guandan lobby: what this device is for (a player's hand or the shared
// table), a new table, and the nearby tables to join.
#pragma once

#include "presentation/games/guandan/guandan_surface_actions.h"

#include <QScrollArea>

class QBoxLayout;
class QVBoxLayout;

namespace vantrel {

class GuandanLobby : public QScrollArea
{
    Q_OBJECT

public:
    explicit GuandanLobby(QWidget *parent = nullptr);

    void setActions(GuandanSurfaceActions actions);
    void setAccessory(QWidget *accessory);
    // The width the window's own controls take at the top right corner: the
    // header keeps clear of it.
    void setTopRightCorner(int width);
    void apply(const GuandanGameSnapshot &snapshot);

    bool isWide() const { return _wide; }
    bool isExtraWide() const { return _extraWide; }
    QStringList actionLabels() const;
    QList<QWidget *> roomRows() const { return _rows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildHeader();
    void rebuildRooms();

    GuandanSurfaceActions _actions;
    QWidget *_accessory = nullptr;
    GuandanGameSnapshot _snapshot;
    bool _wide = false;
    bool _extraWide = false;
    int _topRightCorner = 0;
    QWidget *_page;
    QVBoxLayout *_column;
    QWidget *_header = nullptr;
    QWidget *_rooms = nullptr;
    QList<QWidget *> _rows;
};

} // namespace vantrel
