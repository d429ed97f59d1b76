// A sheet over the Guandan screen: the screen dimmed, a white panel at the
// bottom (at most 520 wide), closed by a tap outside the panel or Escape.
#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QLayout;
class QVBoxLayout;

namespace vantrel {

class GuandanBottomSheet : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanBottomSheet(QWidget *parent = nullptr);

    // Where the sheet's content goes.
    QWidget *panel() const { return _panel; }
    // Hides the sheet at once and deletes it later.
    void close();

    // The sheets' shared pieces: a bold header, a bold section title, and a
    // switch or button with a grey subtitle under it.
    static QLabel *headerLabel(const QString &text);
    static QLabel *sectionTitle(const QString &text);
    static QWidget *withSubtitle(QAbstractButton *control, const QString &subtitle);
    // Empties a layout whose widgets may be mid-signal: they leave at once
    // and are deleted later.
    static void clearLayout(QLayout *layout);

Q_SIGNALS:
    // The sheet went away, by any means.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Places the panel again, after its content changed.
    void placePanel();
    // The panel takes this share of the screen's height instead of its own.
    void setPanelHeightShare(qreal share);
    // A scrolling column filling the panel, with the sheets' margins.
    QVBoxLayout *scrollingColumn();

private:
    QWidget *_panel;
    qreal _heightShare = 0;
    bool _closing = false;
};

} // namespace vantrel
