// A sheet over the Guandan screen: the screen dimmed, a white panel at the
// bottom (at most 520 wide), closed by a tap outside the panel or Escape.
#pragma once

#include <QCheckBox>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLayout;
class QPushButton;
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
    static QFont headerFont();
    static QLabel *sectionTitle(const QString &text);
    static QWidget *withSubtitle(QAbstractButton *control, const QString &subtitle);
    // Empties a layout whose widgets may be mid-signal: they leave at once
    // and are deleted later.
    static void clearLayout(QLayout *layout);
    // The look of the form sheets: a rounded white panel, its fields,
    // buttons and scroll bar.
    static QString formStyle();
    // A sheet's filled main button.
    static QPushButton *primaryButton(const QString &text, const QString &key);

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
    // Gives the panel the form sheets' look.
    void useFormStyle();
    // A column filling the panel, with the sheets' margins and spacing.
    QVBoxLayout *plainColumn();

private:
    QWidget *_panel;
    qreal _heightShare = 0;
    bool _closing = false;
};

// An on/off option of a sheet: its text at the left, the switch at the
// right; the whole row toggles it.
class GuandanSheetSwitch : public QCheckBox
{
    Q_OBJECT

public:
    explicit GuandanSheetSwitch(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace vantrel
