// The pieces the settings dialog is assembled from: header and footer,
// titled sections, the inline header, switch tiles, the grid of emoji
// avatars and the about card. They keep no state: each shows what it is
// handed and reports every press through a callback.
#pragma once

#include "presentation/kit/icons.h"

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantrel {

class TransferStrings;

// A small wrapped plain-text line in the given colour (muted by default).
QLabel *makeSettingsHint(QWidget *parent, const QColor &color = QColor());

// The eight emoji avatars in the order the grid shows them; the first is
// the avatar of an identity without one.
QStringList avatarChoiceEmoji();

// The settings icon on an accent tile, the title, and a close button.
class SettingsDialogHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsDialogHeader(QWidget *parent = nullptr);
    void apply(const QString &title, std::function<void()> onClose);
    QToolButton *closeButton() const { return _close; }

private:
    QLabel *_title;
    QToolButton *_close;
    std::function<void()> _onClose;
};

// A text button to close, then a filled button to save, aligned to the end.
class SettingsDialogFooter : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsDialogFooter(QWidget *parent = nullptr);
    void apply(const QString &closeLabel, const QString &saveLabel, std::function<void()> onClose,
               std::function<void()> onSave);
    QPushButton *closeButton() const { return _close; }
    QPushButton *saveButton() const { return _save; }

private:
    QPushButton *_close;
    QPushButton *_save;
    std::function<void()> _onClose;
    std::function<void()> _onSave;
};

// The accent icon and a bold small title.
class SettingsInlineHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsInlineHeader(IconKind icon, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

private:
    QLabel *_title;
};

// A bordered white box: its inline header, then its children at full width.
class SettingsSection : public QFrame
{
    Q_OBJECT

public:
    explicit SettingsSection(IconKind icon, QWidget *parent = nullptr);
    void setTitle(const QString &title) { _header->setTitle(title); }
    QString title() const { return _header->title(); }
    void addChild(QWidget *child);
    void addSpacing(int pixels);

private:
    SettingsInlineHeader *_header;
    QVBoxLayout *_column;
};

// The switch of a toggle tile: it shows the value it is given and reports presses.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    void setValue(bool value);
    bool value() const { return _value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _value = false;
};

// A row with a title, a muted subtitle and a switch. Pressing the switch or
// the row passes the opposite value; without a callback the switch is disabled.
class SettingsToggleTile : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsToggleTile(QWidget *parent = nullptr);
    void apply(const QString &title, const QString &subtitle, bool value,
               std::function<void(bool value)> onChanged);
    SettingsSwitch *toggle() const { return _switch; }
    QString title() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void press();

    QLabel *_title;
    QLabel *_subtitle;
    SettingsSwitch *_switch;
    std::function<void(bool)> _onChanged;
};

// Its children side by side, wrapping to further lines where the width ends
// (hidden children take no place).
class WrappingRow : public QWidget
{
    Q_OBJECT

public:
    explicit WrappingRow(int gap, QWidget *parent = nullptr);
    void addWidget(QWidget *child);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Places the children for the width (or only measures); gives the height.
    int arrange(int width, bool place) const;

    int _gap;
    QList<QWidget *> _children;
};

// An emoji in an outlined square; selected: accent tint and border and a check mark.
class AvatarChoiceButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AvatarChoiceButton(const QString &emoji, QWidget *parent = nullptr);
    const QString &emoji() const { return _emoji; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _emoji;
    bool _selected = false;
};

// The eight choices in a wrapping row; the one equal to the selection
// (exact text) is selected, so an emoji set elsewhere selects none.
class AvatarChoiceGrid : public WrappingRow
{
    Q_OBJECT

public:
    explicit AvatarChoiceGrid(QWidget *parent = nullptr);
    void apply(const QString &selectedEmoji, std::function<void(const QString &emoji)> onSelected);
    const QList<AvatarChoiceButton *> &buttons() const { return _buttons; }

private:
    QList<AvatarChoiceButton *> _buttons;
    std::function<void(const QString &)> _onSelected;
};

// A title and one accent dot and muted text per item.
class SettingsAboutSection : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsAboutSection(QWidget *parent = nullptr);
    void apply(const QString &title, const QStringList &items);
    QStringList items() const;

private:
    QLabel *_title;
    QVBoxLayout *_rows;
    QList<QLabel *> _items;
};

// The introduction, three bulleted sections and the selectable version
// ("Unknown" when none or blank).
class SettingsAboutCard : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsAboutCard(QWidget *parent = nullptr);
    void apply(const TransferStrings &strings, const std::optional<QString> &version);
    QLabel *versionLabel() const { return _version; }

private:
    QLabel *_heading;
    QLabel *_description;
    SettingsAboutSection *_features;
    SettingsAboutSection *_notes;
    SettingsAboutSection *_limits;
    QLabel *_versionTitle;
    QLabel *_version;
};

} // namespace vantrel
