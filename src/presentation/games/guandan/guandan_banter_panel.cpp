/*
 * Offers ready-made banter phrases and hands the chosen one to a callback. The voice panel shows a
 * strip of quick phrases when it is wide enough and a single button when it is not; a quick phrase
 * calls the action at once, while that button and "⋯" open the picker. The picker covers the
 * host's window, lists the phrases by category and ends through finish(), which passes on at most
 * one phrase and deletes the picker. Several arrays are indexed by the category's numeric value,
 * so their order and size must follow that enum.
 */
#include "presentation/games/guandan/guandan_banter_panel.h"

#include "presentation/games/guandan/guandan_table_buttons.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Used only to build object names; the text users see comes from guandanBanterCategoryLabel. A
// further category needs an entry here, or the index runs past the end.
QString categoryName(GuandanBanterCategory category)
{
    static const std::array<QString, 7> names = {
        u"slow"_s, u"partner"_s, u"bomb"_s, u"tribute"_s, u"lowCount"_s, u"win"_s, u"lose"_s};
    return names[size_t(category)];
}

// The two rows of category tabs: three, then four, 6 apart, inside insets of 10.
class CategoryTabBar : public QWidget
{
public:
    static constexpr int inset = 10;
    static constexpr int gap = 6;
    static constexpr int tabHeight = 32;

    CategoryTabBar(const std::array<QPushButton *, 7> &tabs) : _tabs(tabs)
    {
        setObjectName(u"guandan-banter-category-tab-bar"_s);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(u"#guandan-banter-category-tab-bar { background: #F5F7F4;"
                      " border-top: 1px solid %1; }"_s.arg(Theme::border().name()));
        // The bar becomes the tabs' parent and so deletes them. It places them by hand in
        // resizeEvent, without a layout.
        for (QPushButton *tab : _tabs)
            tab->setParent(this);
        // 10 + 32 + 6 + 32 + 10 = 90.
        setFixedHeight(inset + tabHeight * 2 + gap + inset);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const qreal inner = width() - 2 * inset;
        const auto [first, second] = GuandanBanterPhrasePicker::tabWidths(inner);
        for (int i = 0; i < 7; ++i) {
            const bool top = i < 3;
            const int column = top ? i : i - 3;
            const qreal w = top ? first : second;
            // Each position is worked out from the unrounded width, so rounding errors do not add
            // up along a row. In a bar 368 wide, the second tab of the lower row starts at 10 +
            // 82.5 + 6 = 98.5 and is placed at 99.
            const qreal x = inset + column * (w + gap);
            const int y = top ? inset : inset + tabHeight + gap;
            _tabs[size_t(i)]->setGeometry(int(std::round(x)), y, int(std::round(w)), tabHeight);
        }
    }

private:
    std::array<QPushButton *, 7> _tabs;
};

QLabel *categoryHeader(GuandanBanterCategory category)
{
    auto *label = new QLabel(u"▍"_s + guandanBanterCategoryLabel(category));
    label->setObjectName(u"guandan-banter-header-"_s + categoryName(category));
    label->setStyleSheet(
        u"QLabel { font-weight: bold; color: %1; padding: 10px 4px 4px 4px; }"_s.arg(
            Theme::brand().name()));
    return label;
}

} // namespace

// The result follows the order of guandanBanterPhrases(), not that of the ids below. An id without
// a matching phrase is passed over silently.
QList<GuandanBanterPhrase> guandanQuickBanterPhrases()
{
    static const QStringList quick = {u"slow_turtle"_s, u"partner_undercover"_s,
                                      u"bomb_firepower"_s, u"win_cards_obedient"_s};
    QList<GuandanBanterPhrase> phrases;
    for (const auto &phrase : guandanBanterPhrases()) {
        if (quick.contains(phrase.id))
            phrases.append(phrase);
    }
    return phrases;
}

QList<QList<GuandanBanterPhrase>> guandanPhrasesByCategory()
{
    // Starts with one empty group for each category, so a category without phrases still has its
    // place and the index stays valid.
    QList<QList<GuandanBanterPhrase>> groups(qsizetype(guandanBanterCategories.size()));
    for (const auto &phrase : guandanBanterPhrases())
        groups[qsizetype(phrase.category)].append(phrase);
    return groups;
}

namespace {

// The button's border and padding around its text (the style sheet's).
constexpr int phraseButtonFrame = 2 * (1 + 9) + 2;

// The quick phrases side by side, each as wide as its whole text while the
// row has the room. Short of room the phrases that fit at a readable width
// share it, each cut with an ellipsis; the others wait in the picker behind
// "⋯". The row takes the width its parent gives it and never asks for more
// or less from what it shows, so its arrangement cannot move it.
class BanterPhraseRow : public QWidget
{
public:
    static constexpr int gap = 6;
    static constexpr int narrowest = 72;

    void addPhrase(GuandanBanterPhraseButton *button)
    {
        button->setParent(this);
        _buttons.append(button);
        // The fixed height is also what both size hints report, through minimumHeight().
        setFixedHeight(button->sizeHint().height());
    }
    QSize sizeHint() const override
    {
        int width = 0;
        for (const GuandanBanterPhraseButton *button : _buttons)
            width += (width > 0 ? gap : 0) + button->naturalWidth();
        return {width, minimumHeight()};
    }
    // Room for one phrase is enough, so a layout may squeeze the row this far and arrange() drops
    // the others.
    QSize minimumSizeHint() const override { return {narrowest, minimumHeight()}; }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }

private:
    void arrange()
    {
        qsizetype shown = _buttons.size();
        // Drops phrases from the end until the rest can each have 72 pixels. Three need 3 * 72 + 2
        // * 6 = 228, so a row 200 wide shows two, which need 150. The first phrase stays however
        // narrow the row is.
        while (shown > 1 && shown * narrowest + (shown - 1) * gap > width())
            --shown;
        // Widths by water filling: a phrase shorter than its share keeps its
        // own width and leaves the rest to the longer ones.
        QList<int> widths;
        for (qsizetype i = 0; i < shown; ++i)
            widths.append(_buttons[i]->naturalWidth());
        int room = std::max(0, width() - int(shown - 1) * gap);
        QList<qsizetype> open;
        for (qsizetype i = 0; i < shown; ++i)
            open.append(i);
        // Worked through for 312 pixels and natural widths of 60, 150 and 200: the gaps leave 300,
        // a share of 100. The 60 fits and is settled, leaving 240 for two. At the new share of 120
        // neither fits, so the loop ends with both still open.
        for (bool settled = false; !settled && !open.isEmpty();) {
            settled = true;
            const int share = room / int(open.size());
            for (qsizetype k = 0; k < open.size(); ++k) {
                if (widths[open[k]] <= share) {
                    room -= widths[open[k]];
                    open.removeAt(k);
                    settled = false;
                    // Starts over after each removal, since the share may have grown enough for a
                    // phrase that was too long before. Each such pass takes one phrase out of the
                    // list, so the loop ends.
                    break;
                }
            }
        }
        // The phrases still open split the room evenly, and the first ones take the odd pixels:
        // 241 for two becomes 121 and 120, which fills the row exactly.
        for (qsizetype k = 0; k < open.size(); ++k)
            widths[open[k]] = room / int(open.size()) + (k < room % open.size() ? 1 : 0);
        int x = 0;
        for (qsizetype i = 0; i < _buttons.size(); ++i) {
            GuandanBanterPhraseButton *button = _buttons[i];
            button->setVisible(i < shown);
            if (i >= shown)
                continue;
            button->fitTo(widths[i]);
            button->setGeometry(x, 0, widths[i], height());
            x += widths[i] + gap;
        }
    }

    QList<GuandanBanterPhraseButton *> _buttons;
};

} // namespace

GuandanBanterPhraseButton::GuandanBanterPhraseButton(const GuandanBanterPhrase &phrase,
                                                     QWidget *parent)
    : QPushButton(parent), _full(u"🔈 "_s + phrase.text)
{
    setObjectName(u"guandan-banter-"_s + phrase.id);
    // The tooltip and the accessible name keep the whole phrase even when fitTo() cuts the visible
    // text.
    setToolTip(phrase.text);
    setAccessibleName(phrase.text);
    setStyleSheet(u"QPushButton { color: #F2FBF6; border: 1px solid rgba(255, 255, 255, 110);"
                  " border-radius: 14px; padding: 4px 9px; background: transparent; }"_s);
    setText(_full);
}

// Measures the full text, not the one shown. A button that is cut now still reports what it would
// like, so it can grow again when the row widens.
int GuandanBanterPhraseButton::naturalWidth() const
{
    return fontMetrics().horizontalAdvance(_full) + phraseButtonFrame;
}

void GuandanBanterPhraseButton::fitTo(int width)
{
    // Cuts from the full text each time, so a wider button gets its missing words back.
    setText(fontMetrics().elidedText(_full, Qt::ElideRight, width - phraseButtonFrame));
}

QPushButton *guandanBanterVoiceMenuButton(GuandanBanterAction action, QWidget *parent)
{
    auto *button = new GuandanFloatingIconButton(u"guandan-banter-voice-panel"_s, parent);
    button->setLook(u"🎤"_s, u"快捷语音"_s, false, u"rgba(185, 28, 28, 90)"_s);
    // The lambda holds its own copy of the action, so the button works on after this function
    // returns.
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, action] { showGuandanBanterPhrasePicker(button, action); });
    return button;
}

GuandanBanterVoicePanel::GuandanBanterVoicePanel(GuandanBanterAction action, QWidget *parent)
    : QWidget(parent), _strip(new QWidget(this)),
      _menuButton(guandanBanterVoiceMenuButton(action, this))
{
    _strip->setObjectName(u"guandan-banter-voice-strip"_s);
    _strip->setAttribute(Qt::WA_StyledBackground);
    _strip->setStyleSheet(
        u"#guandan-banter-voice-strip { background: #174A37; border-radius: 16px; }"_s);
    auto *row = new QHBoxLayout(_strip);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(6);
    auto *icon = new QLabel(u"🗣"_s);
    icon->setStyleSheet(u"color: white;"_s);
    row->addWidget(icon);
    auto *phrases = new BanterPhraseRow;
    for (const auto &phrase : guandanQuickBanterPhrases()) {
        auto *button = new GuandanBanterPhraseButton(phrase);
        // Captures the phrase by value, as the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [action, phrase] { action(phrase); });
        phrases->addPhrase(button);
    }
    // The only stretching item in the strip, so the phrases get all the width that the icon and
    // "⋯" leave.
    row->addWidget(phrases, 1);
    auto *more = new QPushButton(u"⋯"_s);
    more->setObjectName(u"guandan-banter-more-button"_s);
    more->setToolTip(u"更多快捷语音"_s);
    more->setAccessibleName(u"更多快捷语音"_s);
    more->setFixedSize(32, 32);
    more->setStyleSheet(u"QPushButton { color: white; border: none; font-size: 18px;"
                        " background: rgba(255, 255, 255, 30); border-radius: 16px; }"_s);
    connect(more, &QPushButton::clicked, this,
            [this, action] { showGuandanBanterPhrasePicker(this, action); });
    row->addWidget(more);
    // Hidden until the first resizeEvent decides between strip and button.
    _menuButton->hide();
}

bool GuandanBanterVoicePanel::showsStrip() const
{
    return width() >= stripMinWidth;
}

QSize GuandanBanterVoicePanel::sizeHint() const
{
    // Asks for at least the width at which the strip appears, so a layout with enough room shows
    // the strip and not the lone button.
    return {std::max(stripMinWidth, _strip->sizeHint().width()), _strip->sizeHint().height()};
}

QSize GuandanBanterVoicePanel::minimumSizeHint() const
{
    // Small enough for the single button, which lets a tight layout shrink the panel below the
    // strip's width.
    return _menuButton->size();
}

void GuandanBanterVoicePanel::resizeEvent(QResizeEvent *)
{
    // Exactly one of the two is shown. The strip fills the panel, while the button keeps its size
    // and is centred vertically at the left.
    const bool strip = showsStrip();
    _strip->setVisible(strip);
    _menuButton->setVisible(!strip);
    if (strip)
        _strip->setGeometry(rect());
    else
        _menuButton->move(0, (height() - _menuButton->height()) / 2);
}

// The picker ------------------------------------------------------------------

std::pair<qreal, qreal> GuandanBanterPhrasePicker::tabWidths(qreal width)
{
    // Takes off the gaps of 6 before dividing: two between three tabs, three between four. An
    // inner width of 348 gives 112 and 82.5.
    return {(width - 12) / 3, (width - 18) / 4};
}

GuandanBanterPhrasePicker::GuandanBanterPhrasePicker(QWidget *window, GuandanBanterAction action)
    : QWidget(window), _action(std::move(action)), _panel(new QWidget(this)), _body(new QScrollArea)
{
    setObjectName(u"guandan-banter-phrase-picker"_s);
    setFocusPolicy(Qt::StrongFocus);
    _panel->setObjectName(u"guandan-banter-picker-panel"_s);
    _panel->setAttribute(Qt::WA_StyledBackground);
    _panel->setStyleSheet(u"#guandan-banter-picker-panel { background: white;"
                          " border-radius: 16px; }"_s);
    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(14, 0, 8, 6);
    auto *title = new QLabel(u"🗣 快捷语音"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    top->addWidget(title, 1);
    auto *close = new QPushButton(u"✕"_s);
    close->setObjectName(u"guandan-banter-picker-close"_s);
    close->setToolTip(u"关闭"_s);
    close->setAccessibleName(u"关闭"_s);
    close->setFlat(true);
    close->setFixedSize(32, 32);
    connect(close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    top->addWidget(close);
    column->addLayout(top);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 0, 12, 12);
    rows->setSpacing(2);
    const auto groups = guandanPhrasesByCategory();
    for (const auto category : guandanBanterCategories) {
        const auto &phrases = groups[qsizetype(category)];
        // A category without phrases gets no header, and its slot in _headers is not filled here;
        // scrollToCategory checks for that. Its tab is still made below.
        if (phrases.isEmpty())
            continue;
        auto *header = categoryHeader(category);
        _headers[size_t(category)] = header;
        rows->addWidget(header);
        for (const auto &phrase : phrases) {
            auto *row = new QPushButton(u"🔈  "_s + phrase.text);
            row->setObjectName(u"guandan-banter-"_s + phrase.id);
            row->setStyleSheet(
                u"QPushButton { text-align: left; border: none; padding: 8px 6px;"
                " border-radius: 8px; } QPushButton:hover { background: #EEF5F0; }"_s);
            connect(row, &QPushButton::clicked, this, [this, phrase] { finish(phrase); });
            rows->addWidget(row);
        }
    }
    rows->addStretch();
    _body->setWidget(list);
    _body->setWidgetResizable(true);
    _body->setFrameShape(QFrame::NoFrame);
    column->addWidget(_body, 1);

    for (const auto category : guandanBanterCategories) {
        auto *tab = new QPushButton(guandanBanterCategoryLabel(category));
        tab->setObjectName(u"guandan-banter-category-"_s + categoryName(category));
        connect(tab, &QPushButton::clicked, this, [this, category] { scrollToCategory(category); });
        _tabs[size_t(category)] = tab;
    }
    // The bar copies the array of pointers and markTabs() styles each of them, so all the tabs
    // have to exist by now.
    _tabBar = new CategoryTabBar(_tabs);
    column->addWidget(_tabBar);
    markTabs();

    // Comes before place(), which reads this widget's size, and place() comes before the slide,
    // which needs the panel's final position.
    setGeometry(window->rect());
    place();
    // Enters from a little to the right.
    auto *slide = new QPropertyAnimation(_panel, "pos", _panel);
    slide->setDuration(220);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Starts 8 percent of the panel's width to the right: 29 pixels for a panel of 368.
    slide->setStartValue(_panel->pos() + QPoint(int(_panel->width() * 0.08), 0));
    slide->setEndValue(_panel->pos());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void GuandanBanterPhrasePicker::place()
{
    // Aims for a height between 320 and 620 with 32 to spare. In a window lower than that the
    // later limit of height() - 24 wins: at 300 the clamp gives 320, but the panel gets 276 and
    // starts at 12, leaving 12 below as well.
    const int h = std::clamp(height() - 32, 320, 620);
    if (width() >= 520) {
        const int w = 368;
        // A wide window has the panel near its right edge, centred vertically: at a width of 1000
        // it starts at 1000 - 28 - 368 = 604.
        _panel->setGeometry(width() - 28 - w, std::max(12, (height() - h) / 2), w,
                            std::min(h, height() - 24));
    } else {
        const int w = width() - 24;
        // A narrow window has it at the bottom with 12 on each side: at a height of 700 and h of
        // 620 it starts at 68.
        _panel->setGeometry(12, std::max(12, height() - 12 - h), w, std::min(h, height() - 24));
    }
}

void GuandanBanterPhrasePicker::markTabs()
{
    // Restyles all the tabs, so the one chosen before loses its highlight without being
    // remembered.
    for (const auto category : guandanBanterCategories) {
        const bool selected = category == _selected;
        _tabs[size_t(category)]->setStyleSheet(
            selected
                ? u"QPushButton { background: %1; color: white; border-radius: 8px;"
                  " border: none; font-weight: bold; }"_s.arg(Theme::brand().name())
                : u"QPushButton { background: white; color: %1; border-radius: 8px;"
                  " border: 1px solid %2; }"_s.arg(Theme::text().name(), Theme::border().name()));
    }
}

void GuandanBanterPhrasePicker::scrollToCategory(GuandanBanterCategory category)
{
    _selected = category;
    // Done before the header is looked up, so a tab without phrases still shows as chosen although
    // nothing scrolls.
    markTabs();
    QWidget *header = _headers[size_t(category)];
    if (!header)
        return;
    QScrollBar *bar = _body->verticalScrollBar();
    auto *scroll = new QPropertyAnimation(bar, "value", bar);
    scroll->setDuration(260);
    scroll->setEasingCurve(QEasingCurve::OutCubic);
    scroll->setStartValue(bar->value());
    // A header's y within the list is also the scroll value that brings it to the top. Those near
    // the end cannot get that far: with y at 900 and a maximum of 700 the list stops at 700.
    scroll->setEndValue(std::clamp(header->y(), bar->minimum(), bar->maximum()));
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

// The one way out, for a chosen phrase as for the close button, Escape or a click beside the
// panel; the last three pass nothing and the action is not called.
void GuandanBanterPhrasePicker::finish(const std::optional<GuandanBanterPhrase> &phrase)
{
    if (_finished)
        return;
    // deleteLater() leaves the picker alive until control is back in the event loop. The flag
    // keeps a second click or key in that time from calling the action twice.
    _finished = true;
    hide();
    deleteLater();
    // Called last, when the picker is already hidden, so anything the action opens does not appear
    // beneath it. An empty action is skipped, as calling it would throw.
    if (phrase && _action)
        _action(*phrase);
}

void GuandanBanterPhrasePicker::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, int(255 * 0.34)));
}

void GuandanBanterPhrasePicker::mousePressEvent(QMouseEvent *event)
{
    // A press on the panel's bare background is passed up to this widget too, so the position
    // decides whether it was really outside.
    if (!_panel->geometry().contains(event->position().toPoint()))
        finish(std::nullopt);
}

void GuandanBanterPhrasePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        finish(std::nullopt);
    else
        QWidget::keyPressEvent(event);
}

void GuandanBanterPhrasePicker::resizeEvent(QResizeEvent *)
{
    // Keeps the panel within its margins and switches between the side and the bottom position as
    // the width crosses 520.
    place();
}

GuandanBanterPhrasePicker *showGuandanBanterPhrasePicker(QWidget *host, GuandanBanterAction action)
{
    // Parented to the host's top-level window, not the host, so that it can cover the whole window
    // even from a small button.
    auto *picker = new GuandanBanterPhrasePicker(host->window(), std::move(action));
    picker->show();
    picker->raise();
    // Without the focus keyPressEvent would not get Escape. The returned pointer is good only
    // until finish() runs, since the picker then deletes itself.
    picker->setFocus();
    return picker;
}

} // namespace vantrel
