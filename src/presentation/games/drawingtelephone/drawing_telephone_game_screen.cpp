/*
 * Shows one Drawing Telephone screen whose view follows a DrawingTelephoneSession: mode picker,
 * setup, turn, waiting card, joined room or gallery. The session signals a change, rebuild()
 * compares text signatures of what is shown, and then leaves the view alone, refills only the
 * status lines, or deletes the view and builds the one for the current launch mode. Text fields,
 * name fields and the sketch pad outlive these views: they are created once, lent to the card that
 * needs them and taken back before the card is deleted. Button clicks go to the session, whose
 * next change signal brings the result back here. The registration at the end wires a new screen
 * to the app's controller and room requests.
 */
#include "presentation/games/drawingtelephone/drawing_telephone_game_screen.h"

#include "application/gamehub/lan_game_link.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/text_format.h"
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/kit/wrapping_label.h"
#include "presentation/texts/drawing_telephone_strings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// The values are in 0xAARRGGBB order, so the leading FF makes each colour opaque.
const QColor kPaper = QColor::fromRgba(0xFFFBF6EE);
const QColor kSand = QColor::fromRgba(0xFFF0D9B5);
const QColor kAccent = QColor::fromRgba(0xFFE36F3C);
const QString kCoverPath =
    u":/assets/images/drawing_telephone/table/drawing_telephone_cover_v1.webp"_s;
const QString kGameName = u"Drawing Telephone"_s;

// Plain text format matters because titles and details can carry player names and room notices: a
// name such as <b>Al</b> is shown as typed instead of being read as rich text.
QLabel *label(const QString &text, TextStyle style, QWidget *parent,
              QFont::Weight weight = QFont::Normal)
{
    auto *shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setFont(Theme::font(style, weight));
    return shown;
}

// Text a player wrote (a prompt, a guess, a name): a long unbroken word wraps
// anywhere instead of widening the column and pushing the turn off screen.
WrappingLabel *playerText(const QString &text, TextStyle style, QWidget *parent,
                          QFont::Weight weight = QFont::Normal, int pixelSize = 0)
{
    auto *shown = new WrappingLabel(text, parent);
    QFont font = Theme::font(style, weight);
    // Zero keeps the size the theme gives the style; a positive value replaces it, as the 20 px
    // turn title and the 22 px clue do.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    shown->setFont(font);
    return shown;
}

// A bordered card around its content.
QFrame *panel(QWidget *parent, QVBoxLayout **content)
{
    // The style is bound to the object name, so the border and white ground stay on the card and
    // do not cascade to the labels and buttons inside it. The caller fills the card through the
    // layout handed back in content; a null parent is fine as long as the card is then added to a
    // layout or given a parent.
    auto *card = new QFrame(parent);
    card->setObjectName(u"drawing-telephone-panel"_s);
    card->setStyleSheet(u"#drawing-telephone-panel { background: white; border: 1px solid "
                        u"#E7DCCB; border-radius: 12px; }"_s);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    layout->setSpacing(Theme::spaceM);
    *content = layout;
    return card;
}

// Shared look for notices, errors and away lines. The strip is only created here; the caller
// places it in a layout.
QLabel *statusStrip(const QString &text, QWidget *parent)
{
    auto *strip = label(text, TextStyle::body, parent);
    strip->setObjectName(u"drawing-telephone-status"_s);
    strip->setStyleSheet(u"#drawing-telephone-status { background: #FFF1CC; border-radius: 8px; "
                         u"padding: 10px 12px; color: #3B2F1E; }"_s);
    return strip;
}

QPushButton *filledButton(const QString &text, IconKind icon, QWidget *parent)
{
    auto *button = new QPushButton(makeIcon(icon, Qt::white, 20), text, parent);
    button->setMinimumHeight(44);
    button->setFont(Theme::font(TextStyle::label));
    // The sheet carries its own disabled colours, so a button such as Start Round visibly greys
    // out when setEnabled(false) is called on it.
    button->setStyleSheet(
        u"QPushButton { background: #00264A; color: white; border: none; border-radius: 12px; "
        u"padding: 0 16px; } QPushButton:disabled { background: #C9CED6; color: #F4F6F9; }"
        u"QPushButton:focus { outline: 2px solid #5B8DEF; }"_s);
    return button;
}

// The cover picture at 16:9; plain sand when the picture is missing.
class Cover : public QWidget
{
public:
    Cover(bool veiled, QWidget *parent) : QWidget(parent), _veiled(veiled), _picture(kCoverPath)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Layouts ask this before they call heightForWidth(); without it the cover would keep the
    // height of its size hint whatever width it gets.
    bool hasHeightForWidth() const override { return true; }
    // A 640 px wide cover becomes 640 * 9 / 16 = 360 px tall; the 480 by 270 size hint has the
    // same ratio.
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {480, 270}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), Theme::cardRadius, Theme::cardRadius);
        // The clip stays in force for the sand, the picture and the veil, so all three get the
        // same rounded corners.
        painter.setClipPath(clip);
        painter.fillRect(rect(), kSand);
        if (!_picture.isNull()) {
            // Scales the picture until it covers the widget and centres the overflow. A 1000 by
            // 500 picture on a 480 by 270 cover becomes 540 by 270 and is drawn from x = (480 -
            // 540) / 2 = -30, losing 30 px on each side.
            const QSize scaled = _picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(
                QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(target, _picture);
        }
        if (!_veiled)
            return;
        // A black layer of alpha 71 out of 255, about 28 percent, darkens the picture so the white
        // line of text stays readable on it.
        painter.fillRect(rect(), QColor(0, 0, 0, 71));
        painter.setPen(Qt::white);
        QFont font = Theme::font(TextStyle::title, QFont::Black);
        font.setPixelSize(20);
        painter.setFont(font);
        const QRect text =
            rect().adjusted(Theme::spaceL, Theme::spaceL, -Theme::spaceL, -Theme::spaceL);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                         u"Choose how to play before the sketch chain starts."_s);
    }

private:
    bool _veiled;
    QPixmap _picture;
};

// A full-width choice: icon, title over subtitle, and a trailing icon. Its
// texts wrap on a narrow window and the button grows to hold them: a push
// button's own size hints know nothing of the layout inside it.
class ModeButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Both hints use layout() without a check, so a ModeButton needs its layout installed before a
    // parent layout asks for its size; modeButton() does this before it returns the button.
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
};

// lanStyle picks the whole look at once: accent border, accent leading icon, shield as trailing
// icon and a disabled style. The plain variant has no disabled colours of its own, as only the LAN
// choice is ever disabled here.
QPushButton *modeButton(IconKind icon, const QString &title, const QString &subtitle, bool lanStyle,
                        QWidget *parent)
{
    auto *button = new ModeButton(parent);
    button->setMinimumHeight(92);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    button->setStyleSheet(
        lanStyle ? u"QPushButton { background: white; border: 2px solid #E36F3C; border-radius: "
                   u"14px; } QPushButton:disabled { background: #F3EEE6; border-color: #E2D6C4; }"_s
                 : u"QPushButton { background: white; border: 1px solid #E7DCCB; border-radius: "
                   u"14px; }"_s);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(Theme::spaceL, Theme::spaceM, Theme::spaceL, Theme::spaceM);
    row->setSpacing(Theme::spaceM);
    const auto iconLabel = [button](IconKind kind, const QColor &color) {
        auto *shown = new QLabel(button);
        shown->setPixmap(makeIcon(kind, color, 28).pixmap(28, 28));
        // Mouse events pass through the icon to the button below, so the whole surface acts as one
        // button. The title and subtitle labels get the same attribute.
        shown->setAttribute(Qt::WA_TransparentForMouseEvents);
        return shown;
    };
    row->addWidget(iconLabel(icon, lanStyle ? kAccent : Theme::brand()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = label(title, TextStyle::title, button, QFont::Bold);
    auto *detail = label(subtitle, TextStyle::small, button);
    detail->setStyleSheet(u"color: #6B7280;"_s);
    // Title and subtitle stay together, centred in a button taller than they are.
    texts->addStretch(1);
    for (QLabel *part : {heading, detail}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(part);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(lanStyle ? IconKind::shield : IconKind::play, Theme::mutedText()));
    return button;
}

QString stepKindWord(DrawingTelephoneStepKind kind)
{
    // There is no default case: guess leaves the switch for the final return, and a compiler that
    // checks enum switches can point here when a new kind is added. Until it gets its own case, a
    // new kind would read as "Guess".
    switch (kind) {
    case DrawingTelephoneStepKind::prompt:
        return u"Prompt"_s;
    case DrawingTelephoneStepKind::drawing:
        return u"Drawing"_s;
    case DrawingTelephoneStepKind::guess:
        break;
    }
    return u"Guess"_s;
}

// A round avatar holding the name's initial.
class InitialAvatar : public QWidget
{
public:
    InitialAvatar(QString initial, QWidget *parent) : QWidget(parent), _initial(std::move(initial))
    {
        // The fixed size keeps the ellipse in paintEvent() a circle whatever the row around it
        // does.
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        QFont font = Theme::font(TextStyle::title, QFont::Bold);
        font.setPixelSize(20);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, _initial);
    }

private:
    QString _initial;
};

} // namespace

// Serves both the top bar heading and the chip text reported through onChipText, so the two show
// the same words for a phase.
QString DrawingTelephoneGameScreen::phaseTitle(DrawingTelephonePhase phase)
{
    switch (phase) {
    case DrawingTelephonePhase::prompting:
        return u"Prompt Round"_s;
    case DrawingTelephonePhase::drawing:
        return u"Drawing Round"_s;
    case DrawingTelephonePhase::guessing:
        return u"Guessing Round"_s;
    case DrawingTelephonePhase::reveal:
        break;
    }
    return u"Gallery Reveal"_s;
}

// Names what the player must do now, where stepKindWord() names what a finished step is in the
// gallery.
QString DrawingTelephoneGameScreen::assignmentVerb(DrawingTelephoneStepKind kind)
{
    switch (kind) {
    case DrawingTelephoneStepKind::prompt:
        return u"Write a prompt"_s;
    case DrawingTelephoneStepKind::drawing:
        return u"Draw the clue"_s;
    case DrawingTelephoneStepKind::guess:
        break;
    }
    return u"Guess the drawing"_s;
}

// Takes the first grapheme, not the first QChar, so an accented letter or an emoji made of several
// code units is not cut apart. For "anna" the boundary is 1 and the result "A"; for an e followed
// by a combining accent it is 2 and both units are kept. An empty name gives an empty initial.
QString DrawingTelephoneGameScreen::initialOf(const QString &name)
{
    if (name.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

// The order matters: the name fields read the session's setup names, and rebuild() needs the
// session, the fields, the pad and the scroll area. A room is started or joined only after the
// first view stands.
DrawingTelephoneGameScreen::DrawingTelephoneGameScreen(Model model, QWidget *parent)
    : QWidget(parent), _model(std::move(model))
{
    setObjectName(u"drawing-telephone-game-screen"_s);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, kPaper);
    setPalette(ground);

    _session =
        new DrawingTelephoneSession(_model.link, _model.identity, this, _model.sessionOptions);
    // Set before the room is started further down, so activity reported while it opens already has
    // its receiver.
    _session->onRoomActivity = _model.onRoomActivity;

    _prompt = new QPlainTextEdit(this);
    _prompt->setObjectName(u"drawing-telephone-prompt-field"_s);
    _guess = new QPlainTextEdit(this);
    _guess->setObjectName(u"drawing-telephone-guess-field"_s);
    for (QPlainTextEdit *field : {_prompt, _guess}) {
        field->hide();
        // Tab moves the focus on to the next control instead of typing a tab character into the
        // answer.
        field->setTabChangesFocus(true);
        field->setFont(Theme::font(TextStyle::body));
        const int line = field->fontMetrics().lineSpacing();
        // The field is between two and four text lines tall, plus 16 px. With a line spacing of 20
        // px that is 56 to 96 px; longer text scrolls inside it.
        field->setMinimumHeight(2 * line + 16);
        field->setMaximumHeight(4 * line + 16);
        // Pasted text is cut at the limit too.
        connect(field, &QPlainTextEdit::textChanged, field, [field] {
            const QString text = field->toPlainText();
            // The limit counts visible characters, the same count the counter in buildInput()
            // shows, and not the length of the QString.
            if (visibleCharacterCount(text) <= textLimit)
                return;
            // setPlainText() would emit textChanged again and re-enter this handler. Only that
            // nested signal is held back: the outer one goes on to handlers connected later, so
            // the counter from buildInput() reads the text already cut.
            const QSignalBlocker quiet(field);
            field->setPlainText(leftVisibleCharacters(text, textLimit));
            // setPlainText() puts the cursor at the start, so without this the next typed
            // character would land in front of the text.
            field->moveCursor(QTextCursor::End);
        });
    }
    _prompt->setPlaceholderText(u"A wizard making pancakes"_s);
    _guess->setPlaceholderText(u"What do you think this is?"_s);
    // One field for each possible seat is made up front. buildSetup() shows the first
    // playerCount() of them, and the rest stay hidden children of the screen.
    for (int i = 0; i < DrawingTelephoneSession::maxPlayers; ++i) {
        auto *field = new QLineEdit(_session->setupNames()[i], this);
        field->setObjectName(u"drawing-telephone-player-name-%1"_s.arg(i + 1));
        field->hide();
        field->setAccessibleName(u"Player "_s + QString::number(i + 1));
        field->setMinimumHeight(40);
        // textEdited comes only from the user's typing. The setText() in buildSetup() therefore
        // does not send a name straight back to the session it was read from.
        connect(field, &QLineEdit::textEdited, this,
                [this, i](const QString &text) { _session->setSetupName(i, text); });
        // Enter moves on to the next seat in use; in the last one it does nothing, and it does not
        // start the round.
        connect(field, &QLineEdit::returnPressed, this, [this, i] {
            if (i + 1 < _session->playerCount())
                _names[i + 1]->setFocus();
        });
        _names[i] = field;
    }
    // The pad works on _board, which belongs to the screen: turnPayload() reads the strokes from
    // there and clearTurnInputs() empties it there.
    _pad = new SketchPad(_board, this);
    _pad->hide();

    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _root->addWidget(_scroll);

    // Each change leads to rebuild(), which works out for itself how much has to be redrawn, so
    // the session need not say what changed.
    connect(_session, &DrawingTelephoneSession::changed, this,
            &DrawingTelephoneGameScreen::rebuild);
    connect(_session, &DrawingTelephoneSession::turnInputsCleared, this,
            &DrawingTelephoneGameScreen::clearTurnInputs);
    // No signal has asked for a view yet, so the first one is built directly.
    rebuild();

    // A room to host wins over a room to join if both are set. Hosting starts at once.
    if (_model.hostRoomId) {
        _session->startLanRoom(*_model.hostRoomId, _model.hostRoomTitle);
    } else if (_model.joinRoom) {
        QPointer<DrawingTelephoneGameScreen> self(this);
        // The join waits until the event loop runs again and goes ahead only if the screen is
        // visible by then, so a screen that was never shown or is already hidden joins nothing.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                self->_session->joinLanRoom(*self->_model.joinRoom);
        });
    }
}

DrawingTelephoneGameScreen::~DrawingTelephoneGameScreen()
{
    // The session is a child object, so the base class deletes it after this class's own members
    // are gone. A signal sent on its way out would otherwise run rebuild() or clearTurnInputs() on
    // destroyed members.
    disconnect(_session, nullptr, this, nullptr);
}

// Runs when the session says that the turn's inputs are done with. A rebuild alone does not empty
// them, which is why a half-written answer survives one.
void DrawingTelephoneGameScreen::clearTurnInputs()
{
    _prompt->clear();
    _guess->clear();
    _board.clear();
}

QCoro::Task<bool> DrawingTelephoneGameScreen::confirmClosingRoom()
{
    return confirmGameExit(this, GameExitTexts{u"Close the room?"_s,
                                               u"Everyone in your room leaves with it."_s,
                                               u"Keep playing"_s, u"Close room"_s});
}

void DrawingTelephoneGameScreen::closeScreen()
{
    // Closing a hosted room sends everyone in it away: ask first.
    closeHostedRoomOnceAgreed(this, *this, [this] { closeNow(); });
}

void DrawingTelephoneGameScreen::closeNow()
{
    // A joined person who closes the screen leaves the room: the round goes
    // on without them.
    if (_session->launchMode() == DrawingTelephoneSession::LaunchMode::lanClient)
        _session->leaveLanRoom();
    // Called in each launch mode, after a joined player has left. onExit comes last, so nothing
    // here uses the screen once its owner has been told to close it.
    _session->closeLanRoom();
    if (_model.onExit)
        _model.onExit();
}

// What the shown view depends on; the view is built again only when it changes,
// so frames that change nothing shown leave the fields and the sheet alone.
QString DrawingTelephoneGameScreen::signature() const
{
    const DrawingTelephoneSession &s = *_session;
    // Anything a build method shows, other than the status lines, has to be reflected in these
    // parts, or a change to it will not reach the screen. _wide is included because buildTurn()
    // arranges its cards by it.
    QStringList parts{QString::number(int(s.launchMode())),  QString::number(s.joined()),
                      QString::number(int(s.tableStatus())), QString::number(s.playerCount()),
                      QString::number(s.canStartRound()),    QString::number(_wide)};
    // The whole game goes in as JSON, so a new submission, step or phase changes the signature
    // without being listed here.
    if (s.game())
        parts << QString::fromUtf8(compactJson(s.game()->toJson()));
    if (s.viewerSnapshot()) {
        const auto &snapshot = *s.viewerSnapshot();
        // The assignment's key tells one turn from the next even when phase and pending count are
        // equal; "-" stands for having no turn.
        parts << QString::number(int(snapshot.phase)) << QString::number(snapshot.pendingCount)
              << (snapshot.assignment ? snapshot.assignment->key() : u"-"_s);
    }
    if (s.shownRoom())
        parts << s.shownRoom()->room.title << s.shownRoom()->hostName;
    for (const auto &player : s.lanPlayers())
        parts << player.name;
    // The unit separator keeps neighbouring parts apart: joined without it, the names "ab" and "c"
    // would read the same as "a" and "bc".
    return parts.join(u'\x1f');
}

void DrawingTelephoneGameScreen::releaseFields()
{
    // The fields and the sheet live as long as the screen: take them out of
    // the old view before it goes.
    for (QWidget *kept : std::initializer_list<QWidget *>{_prompt, _guess, _pad}) {
        kept->hide();
        // buildInput() and buildSetup() make these widgets children of a card, and deleting a card
        // deletes its children. Back under the screen they keep their text and strokes for the
        // next view.
        kept->setParent(this);
    }
    for (QLineEdit *field : _names) {
        field->hide();
        field->setParent(this);
    }
}

// Covers exactly what fillStrips() shows. A new kind of status line needs its value here as well,
// or rebuild() will not notice when it changes.
QString DrawingTelephoneGameScreen::stripsSignature() const
{
    const DrawingTelephoneSession &s = *_session;
    return QStringList{QString::number(s.awaitingHost()), noticeText().value_or(u"-"_s),
                       errorText().value_or(u"-"_s), awayNames().join(u',')}
        .join(u'\x1f');
}

// Picks the smallest update that fits: nothing when both signatures match, the status lines alone
// when only they differ, and otherwise a new top bar and body.
void DrawingTelephoneGameScreen::rebuild()
{
    const QString next = signature();
    const QString strips = stripsSignature();
    // The check for a scroll widget makes the first call build a view even before any signature
    // has been stored.
    if (next == _shownSignature && _scroll->widget()) {
        if (strips == _shownStrips)
            return;
        // Only buildTurn() makes this holder. The setup, the waiting card, the gallery and the
        // joined room place their messages in the body itself, so without a holder a changed
        // message needs the full rebuild.
        if (_strips) {
            // Only the status lines changed: the turn, its sheet and its
            // Submit button stay where they are, even mid-stroke.
            _shownStrips = strips;
            fillStrips();
            return;
        }
    }
    _shownSignature = next;
    _shownStrips = strips;
    // Read before the old body goes, so that the new one can be put back at the same scroll
    // position.
    const int scrolled = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
    // Must come before the body is deleted below, or the fields and the pad would be deleted with
    // it.
    releaseFields();
    if (_topBar) {
        delete _topBar;
        _topBar = nullptr;
    }
    // takeWidget() gives the ownership back to the caller, who has to delete the body; on the
    // first call it returns null, and deleting null does nothing.
    delete _scroll->takeWidget();

    const DrawingTelephoneSession &s = *_session;
    QWidget *body = nullptr;
    QString chip;
    switch (s.launchMode()) {
    case DrawingTelephoneSession::LaunchMode::none:
        _topBar = buildTopBar(kGameName);
        body = buildModePicker();
        break;
    case DrawingTelephoneSession::LaunchMode::lanClient:
        // A joined player normally plays from the host's snapshot. A full game replaces it only at
        // the reveal, when buildGame() shows the chains: with a snapshot and a game still in its
        // drawing phase, the snapshot's view is built.
        if (s.viewerSnapshot() &&
            (!s.game() || s.game()->phase() != DrawingTelephonePhase::reveal)) {
            _topBar = buildTopBar(phaseTitle(s.viewerSnapshot()->phase));
            body = buildViewerGame(*s.viewerSnapshot());
            chip = phaseTitle(s.viewerSnapshot()->phase);
        } else if (s.game()) {
            _topBar = buildTopBar(phaseTitle(s.game()->phase()));
            body = buildGame(*s.game());
            chip = phaseTitle(s.game()->phase());
        } else {
            // With neither snapshot nor game the player is still in the lobby, or no longer in the
            // room; buildJoinedRoom() tells these apart.
            _topBar = buildTopBar(s.shownRoom() ? s.shownRoom()->room.title : kGameName);
            body = buildJoinedRoom();
        }
        break;
    case DrawingTelephoneSession::LaunchMode::localPassAndPlay:
    case DrawingTelephoneSession::LaunchMode::lanHost:
        // Pass-and-play and hosting share both views; buildSetup() and the session's assignment
        // account for the differences.
        if (s.game()) {
            _topBar = buildTopBar(phaseTitle(s.game()->phase()));
            body = buildGame(*s.game());
            chip = phaseTitle(s.game()->phase());
        } else {
            _topBar = buildTopBar(kGameName);
            body = buildSetup();
        }
        break;
    }
    // Index 0 keeps the bar above the scroll area, so it stays in place while the body scrolls.
    _root->insertWidget(0, _topBar);
    body->setAutoFillBackground(false);
    _scroll->setWidget(body);
    // setValue() clamps to the bar's range, so an old position beyond the end of a shorter view is
    // cut to what that view allows.
    _scroll->verticalScrollBar()->setValue(scrolled);
    // The chip is empty in the mode picker, the setup and the joined room, which clears the text
    // of an earlier round.
    if (_model.onChipText)
        _model.onChipText(chip);
}

QWidget *DrawingTelephoneGameScreen::buildTopBar(const QString &title)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(Theme::spaceS, Theme::spaceS, Theme::spaceS, Theme::spaceS);
    auto *close = sketchIconButton(IconKind::close, u"Close"_s, bar);
    close->setObjectName(u"drawing-telephone-close-button"_s);
    connect(close, &QToolButton::clicked, this, &DrawingTelephoneGameScreen::closeScreen);
    row->addWidget(close);
    // A room's title can be long: cut with an ellipsis, the whole in its tooltip.
    auto *heading = new ElidedLabel(bar);
    heading->setObjectName(u"drawing-telephone-title"_s);
    QFont font = Theme::font(TextStyle::title, QFont::Black);
    font.setPixelSize(20);
    heading->setFont(font);
    heading->setFullText(title);
    row->addWidget(heading, 1);
    // The button depends on a game in the session. A joined player who has only a snapshot does
    // not get it.
    if (_session->game()) {
        auto *again = sketchIconButton(IconKind::refresh, u"New round"_s, bar);
        again->setObjectName(u"drawing-telephone-new-round-button"_s);
        connect(again, &QToolButton::clicked, _session, &DrawingTelephoneSession::newRound);
        row->addWidget(again);
    }
    return bar;
}

QWidget *DrawingTelephoneGameScreen::buildCover(bool veiled)
{
    // Created without a parent; the layout it is added to adopts it.
    return new Cover(veiled, nullptr);
}

namespace {

// Returns a body without a parent. The scroll area takes it over in rebuild(), or the row does in
// formColumn(), so a caller that drops it would leak it.
QWidget *column(QVBoxLayout **layout)
{
    auto *body = new QWidget;
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(Theme::spaceL, Theme::spaceS, Theme::spaceL, Theme::spaceXl);
    content->setSpacing(Theme::spaceL);
    *layout = content;
    return body;
}

// The mode picker and the setup: a column no wider than a form reads well,
// centred in a wide window, so the cover (16:9 of the column) leaves the
// choices and the start button below it in view.
constexpr int kFormColumnMaxWidth = 640;

QWidget *formColumn(QVBoxLayout **layout)
{
    auto *body = new QWidget;
    // A row, not an aligned item: a row asks the column's height for the
    // width it really gives it, so a wide window scrolls no empty space.
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *page = column(layout);
    // The side margins are added on top, so the content itself reaches 640 px and the cover above
    // it 640 * 9 / 16 = 360 px.
    page->setMaximumWidth(kFormColumnMaxWidth + 2 * Theme::spaceL);
    // The spacers have stretch 0 and the page 1, so the page takes the width first. Once it is at
    // its maximum, what is left goes to the two spacers and centres it.
    row->addStretch(0);
    row->addWidget(page, 1);
    row->addStretch(0);
    return body;
}

} // namespace

// Called from buildTurn() for a new view and from rebuild() when only the messages changed. It
// replaces the lines inside the holder and leaves the holder itself in place.
void DrawingTelephoneGameScreen::fillStrips()
{
    if (!_strips)
        return;
    // The cast relies on buildTurn() giving the holder a QVBoxLayout; another layout type there
    // would need a change here.
    auto *layout = static_cast<QVBoxLayout *>(_strips->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        // takeAt() only takes the item out of the layout. The strip is still a child of the holder
        // and would stay on screen if it were not deleted too.
        delete item->widget();
        delete item;
    }
    if (_session->awaitingHost())
        layout->addWidget(statusStrip(u"Submitted. Waiting for host..."_s, _strips));
    if (const auto notice = noticeText())
        layout->addWidget(statusStrip(*notice, _strips));
    if (const auto error = errorText())
        layout->addWidget(statusStrip(*error, _strips));
    if (const QStringList away = awayNames(); !away.isEmpty())
        layout->addWidget(statusStrip(DrawingTelephoneStrings::away(away), _strips));
    // An empty holder is hidden, so the layout leaves no gap for it between its neighbours.
    _strips->setVisible(layout->count() > 0);
}

// Puts the header, the previous clue, the input and the status lines together for both local turns
// and turns from a host's snapshot. The header comes ready made, since only its wording differs
// between the two.
QWidget *DrawingTelephoneGameScreen::buildTurn(QWidget *header,
                                               const std::optional<DrawingTelephoneStep> &previous,
                                               DrawingTelephoneStepKind kind)
{
    QVBoxLayout *layout = nullptr;
    QWidget *body = column(&layout);
    auto *strips = new QWidget(body);
    strips->setObjectName(u"drawing-telephone-status-lines"_s);
    auto *stripLayout = new QVBoxLayout(strips);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(Theme::spaceM);
    // Stored first, because fillStrips() works on the member and returns at once when it is null.
    _strips = strips;
    fillStrips();
    QWidget *clue = buildPreviousClue(previous);
    QWidget *input = buildInput(kind, [this] { submitTurn(); });
    // A prompt turn has no sheet to set beside the text, so it keeps the single column on a wide
    // window too.
    if (!_wide || kind == DrawingTelephoneStepKind::prompt) {
        layout->addWidget(header);
        layout->addWidget(clue);
        layout->addWidget(input);
        layout->addWidget(strips);
        layout->addStretch(1);
        return body;
    }
    // Side by side, the sheet (to draw on, or to guess) in the wider column;
    // the status lines go under the other column, so nothing they say moves
    // the sheet or its Submit button.
    const bool drawing = kind == DrawingTelephoneStepKind::drawing;
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::spaceL);
    auto *side = new QVBoxLayout;
    side->setSpacing(Theme::spaceL);
    side->addWidget(header);
    side->addWidget(drawing ? clue : input);
    side->addWidget(strips);
    side->addStretch(1);
    QWidget *sheetCard = drawing ? input : clue;
    // The card hugs its sheet; the other column takes what is left.
    sheetCard->setMaximumWidth(kSketchSheetMaxWidth + 2 * Theme::spaceL + 2);
    auto *sheet = new QVBoxLayout;
    sheet->addWidget(sheetCard);
    sheet->addStretch(1);
    // Stretch factors 2 and 3 share the width: of 1000 px, 400 go to the side column and 600 to
    // the sheet, unless a size limit changes that.
    row->addLayout(side, 2);
    row->addLayout(sheet, 3);
    layout->addLayout(row);
    layout->addStretch(1);
    return body;
}

// noticeText() and errorText() turn the session's codes into words. An empty result means there is
// nothing to say, and callers then leave the strip out.
std::optional<QString> DrawingTelephoneGameScreen::noticeText() const
{
    const auto notice = _session->notice();
    return notice ? std::optional(DrawingTelephoneStrings::notice(*notice)) : std::nullopt;
}

std::optional<QString> DrawingTelephoneGameScreen::errorText() const
{
    const auto error = _session->error();
    return error ? std::optional(DrawingTelephoneStrings::error(*error)) : std::nullopt;
}

QStringList DrawingTelephoneGameScreen::awayNames() const
{
    QStringList names;
    const auto &snapshot = _session->viewerSnapshot();
    const QList<DrawingTelephonePlayer> room = _session->lanPlayers();
    for (const QString &id : _session->awayPlayerIds()) {
        // The name comes first from the host's snapshot, if there is one, and else from the
        // session. The current room list, searched next, overrides both when it holds the same id.
        QString name = snapshot ? snapshot->playerName(id) : _session->playerName(id);
        for (const DrawingTelephonePlayer &player : room) {
            if (player.id == id)
                name = player.name;
        }
        names.append(name);
    }
    return names;
}

void DrawingTelephoneGameScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideTurnFrom;
    // Only crossing wideTurnFrom counts; other size changes are left to the layouts, which spares
    // a rebuild for each step of a window drag. As _wide is part of signature(), the rebuild()
    // below does build a new view.
    if (wide == _wide)
        return;
    _wide = wide;
    rebuild();
}

QWidget *DrawingTelephoneGameScreen::buildModePicker()
{
    QVBoxLayout *layout = nullptr;
    QWidget *body = formColumn(&layout);
    body->setObjectName(u"drawing-telephone-mode-picker"_s);
    layout->addWidget(buildCover(true));
    const bool lan = _session->canHost();
    // When the session cannot host, the button stays visible but disabled, and its subtitle says
    // what is needed first.
    auto *create = modeButton(IconKind::hotspot, u"Create LAN room"_s,
                              lan ? u"Open a LAN lobby, then nearby players can join from Game "
                                    u"Home."_s
                                  : u"Open from Vantrel after LAN is ready to create a room."_s,
                              true, body);
    create->setObjectName(u"drawing-telephone-create-lan-room"_s);
    create->setEnabled(lan);
    // No room id is passed here, unlike in the constructor, where the caller has already chosen
    // one.
    connect(create, &QPushButton::clicked, _session, [this] { _session->startLanRoom(); });
    layout->addWidget(create);
    auto *local = modeButton(IconKind::group, u"Pass-and-play on this device"_s,
                             u"Set up players, pass the device around, then reveal the "
                             u"gallery."_s,
                             false, body);
    local->setObjectName(u"drawing-telephone-start-local-play"_s);
    connect(local, &QPushButton::clicked, _session,
            &DrawingTelephoneSession::startLocalPassAndPlay);
    layout->addWidget(local);
    layout->addStretch(1);
    return body;
}

QWidget *DrawingTelephoneGameScreen::buildLanHostPanel()
{
    QVBoxLayout *content = nullptr;
    QFrame *card = panel(nullptr, &content);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(makeIcon(IconKind::hotspot, kAccent, 24).pixmap(24, 24));
    row->addWidget(icon);
    row->addWidget(
        label(u"LAN room open · Drawing Telephone"_s, TextStyle::title, card, QFont::Bold), 1);
    const auto players = _session->lanPlayers();
    // The limit is written out as text here and does not follow
    // DrawingTelephoneSession::maxPlayers, so the two have to be kept in step.
    row->addWidget(label(QString::number(players.size()) + u"/8"_s, TextStyle::label, card));
    content->addLayout(row);
    if (const auto notice = noticeText())
        content->addWidget(label(*notice, TextStyle::body, card));
    const QStringList away = _session->awayPlayerIds();
    // Two chips a row keep eight names inside a phone-wide card; a long name wraps.
    auto *chips = new QGridLayout;
    chips->setSpacing(Theme::spaceS);
    int index = 0;
    for (const auto &player : players) {
        auto *chip =
            label(u"👤 "_s + player.name +
                      (away.contains(player.id) ? DrawingTelephoneStrings::awayTag() : QString()),
                  TextStyle::small, card);
        chip->setObjectName(u"drawing-telephone-chip"_s);
        chip->setStyleSheet(u"#drawing-telephone-chip { background: #F6EEE2; border-radius: "
                            u"12px; padding: 4px 10px; }"_s);
        // An ignored width keeps a long name from claiming space: the two grid columns decide the
        // width, and the text wraps within it.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Fills row by row: index 5 goes to row 5 / 2 = 2, column 5 % 2 = 1.
        chips->addWidget(chip, index / 2, index % 2);
        ++index;
    }
    content->addLayout(chips);
    return card;
}

// Serves pass-and-play and the host's lobby. Hosting adds the room panel, changes the wording and
// locks the other players' names.
QWidget *DrawingTelephoneGameScreen::buildSetup()
{
    const bool hosting = _session->launchMode() == DrawingTelephoneSession::LaunchMode::lanHost;
    QVBoxLayout *layout = nullptr;
    QWidget *body = formColumn(&layout);
    layout->addWidget(buildCover(false));
    if (hosting)
        layout->addWidget(buildLanHostPanel());
    QVBoxLayout *content = nullptr;
    QFrame *card = panel(body, &content);
    content->addWidget(label(hosting ? u"LAN room setup"_s : u"Pass-and-play sketch chain"_s,
                             TextStyle::title, card, QFont::Bold));
    content->addWidget(label(hosting ? u"Nearby players can join this lobby. Start when "
                                       u"everyone is listed."_s
                                     : u"Write prompts, draw the last clue, guess the sketch, "
                                       u"then reveal every chain."_s,
                             TextStyle::body, card));
    auto *count = new QHBoxLayout;
    count->addWidget(label(u"Players"_s, TextStyle::label, card), 1);
    auto *minus = sketchIconButton(IconKind::personRemove, u"Remove player"_s, card);
    minus->setObjectName(u"drawing-telephone-remove-player"_s);
    // Whether a player may be added or removed is the session's decision. A click changes its
    // count, and the view built next brings the new number and button states.
    minus->setEnabled(_session->canRemovePlayer());
    connect(minus, &QToolButton::clicked, _session, &DrawingTelephoneSession::removePlayer);
    auto *shown =
        label(QString::number(_session->playerCount()), TextStyle::title, card, QFont::Bold);
    shown->setWordWrap(false);
    shown->setObjectName(u"drawing-telephone-player-count"_s);
    auto *plus = sketchIconButton(IconKind::add, u"Add player"_s, card);
    plus->setObjectName(u"drawing-telephone-add-player"_s);
    plus->setEnabled(_session->canAddPlayer());
    connect(plus, &QToolButton::clicked, _session, &DrawingTelephoneSession::addPlayer);
    count->addWidget(minus);
    count->addWidget(shown);
    count->addWidget(plus);
    content->addLayout(count);
    for (int i = 0; i < _session->playerCount(); ++i) {
        QLineEdit *field = _names[i];
        // setText() moves the cursor to the end, so the field is written only when it really
        // differs from the session's name.
        if (field->text() != _session->setupNames()[i])
            field->setText(_session->setupNames()[i]);
        field->setPlaceholderText(u"Player "_s + QString::number(i + 1));
        // The host can type only in the first seat; the other seats are read-only in a LAN room.
        // In pass-and-play all of them can be edited.
        field->setReadOnly(hosting && i > 0);
        field->setParent(card);
        content->addWidget(label(u"Player "_s + QString::number(i + 1), TextStyle::small, card));
        content->addWidget(field);
        // releaseFields() hid the field explicitly, and an explicitly hidden child stays hidden
        // when its parent is shown, so it needs its own show().
        field->show();
    }
    auto *start = filledButton(u"Start Round"_s, IconKind::play, card);
    start->setObjectName(u"drawing-telephone-start-round"_s);
    start->setEnabled(_session->canStartRound());
    connect(start, &QPushButton::clicked, _session, &DrawingTelephoneSession::startGame);
    content->addWidget(start);
    layout->addWidget(card);
    if (const auto error = errorText())
        layout->addWidget(statusStrip(*error, body));
    layout->addStretch(1);
    return body;
}

QWidget *DrawingTelephoneGameScreen::buildTurnHeader(const QString &name, const QString &title,
                                                     const QString &detail)
{
    QVBoxLayout *content = nullptr;
    QFrame *card = panel(nullptr, &content);
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::spaceM);
    row->addWidget(new InitialAvatar(initialOf(name), card));
    auto *texts = new QVBoxLayout;
    // The title can hold a player's name, as in "Pass to Anna", so it uses the label that also
    // breaks long unbroken words.
    texts->addWidget(playerText(title, TextStyle::title, card, QFont::Black, 20));
    auto *line = label(detail, TextStyle::body, card);
    line->setStyleSheet(u"color: #6B7280;"_s);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    content->addLayout(row);
    return card;
}

QWidget *
DrawingTelephoneGameScreen::buildPreviousClue(const std::optional<DrawingTelephoneStep> &previous)
{
    QVBoxLayout *content = nullptr;
    QFrame *card = panel(nullptr, &content);
    // No earlier step, or one without a submission, means the chain starts here, so the card gives
    // advice on writing a prompt.
    if (!previous || !previous->submission) {
        content->addWidget(label(u"Write a vivid prompt. Keep it drawable and friendly."_s,
                                 TextStyle::body, card));
        return card;
    }
    // A submission that exists but is empty is handled before its kind is looked at, so no blank
    // preview or empty text line is built for it.
    if (previous->submission->payload.isEmpty()) {
        content->addWidget(label(DrawingTelephoneStrings::emptyClue(), TextStyle::body, card));
        return card;
    }
    const DrawingTelephoneSubmission &clue = *previous->submission;
    // The wording follows from what the previous player made: after a drawing the player guesses,
    // and after a prompt or a guess the player draws.
    if (clue.kind == DrawingTelephoneStepKind::drawing) {
        content->addWidget(label(u"Guess this drawing"_s, TextStyle::title, card, QFont::Bold));
        content->addWidget(new SketchPreview(clue.payload, card));
        return card;
    }
    content->addWidget(label(clue.kind == DrawingTelephoneStepKind::prompt ? u"Draw this prompt"_s
                                                                           : u"Draw this guess"_s,
                             TextStyle::title, card, QFont::Bold));
    auto *text = playerText(clue.payload, TextStyle::title, card, QFont::Normal, 22);
    text->setObjectName(u"drawing-telephone-clue"_s);
    content->addWidget(text);
    return card;
}

// Borrows the long-lived widget that fits the kind and adds a submit button. The two widgets not
// needed stay hidden under the screen, where releaseFields() left them.
QWidget *DrawingTelephoneGameScreen::buildInput(DrawingTelephoneStepKind kind,
                                                const std::function<void()> &submit)
{
    QVBoxLayout *content = nullptr;
    QFrame *card = panel(nullptr, &content);
    if (kind == DrawingTelephoneStepKind::drawing) {
        // The pad keeps its strokes when it moves, so a rebuild during a drawing turn does not
        // lose the sketch.
        _pad->setParent(card);
        content->addWidget(_pad);
        _pad->show();
        auto *send = filledButton(u"Submit Drawing"_s, IconKind::check, card);
        send->setObjectName(u"drawing-telephone-submit-drawing"_s);
        connect(send, &QPushButton::clicked, this, submit);
        content->addWidget(send);
        return card;
    }
    const bool prompt = kind == DrawingTelephoneStepKind::prompt;
    QPlainTextEdit *field = prompt ? _prompt : _guess;
    auto *heading = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(
        makeIcon(prompt ? IconKind::chatBubble : IconKind::smile, Theme::mutedText(), 20)
            .pixmap(20, 20));
    heading->addWidget(icon);
    heading->addWidget(label(prompt ? u"Prompt"_s : u"Guess"_s, TextStyle::label, card), 1);
    auto *counter = label({}, TextStyle::caption, card);
    counter->setWordWrap(false);
    const auto count = [field, counter] {
        counter->setText(QString::number(visibleCharacterCount(field->toPlainText())) + u'/' +
                         QString::number(textLimit));
    };
    // Shows the right number from the start, since the field may still hold text from before a
    // rebuild.
    count();
    // The counter is the context object, so the connection ends when its card is deleted. The
    // field lives on, and tied to the field the handler would write to a deleted label after the
    // next rebuild.
    connect(field, &QPlainTextEdit::textChanged, counter, count);
    heading->addWidget(counter);
    content->addLayout(heading);
    field->setParent(card);
    content->addWidget(field);
    field->show();
    auto *send = filledButton(u"Submit"_s, IconKind::check, card);
    send->setObjectName(prompt ? u"drawing-telephone-submit-prompt"_s
                               : u"drawing-telephone-submit-guess"_s);
    connect(send, &QPushButton::clicked, this, submit);
    content->addWidget(send);
    return card;
}

// Reads the answer for the given kind from the widgets. Text is returned as typed, even when
// empty; judging it is left to the session.
std::optional<QString> DrawingTelephoneGameScreen::turnPayload(DrawingTelephoneStepKind kind)
{
    switch (kind) {
    case DrawingTelephoneStepKind::prompt:
        return _prompt->toPlainText();
    case DrawingTelephoneStepKind::guess:
        return _guess->toPlainText();
    case DrawingTelephoneStepKind::drawing:
        break;
    }
    // A drawing that cannot be encoded throws. The error goes to the session, the empty result
    // makes submitTurn() send nothing, and the strokes stay on the board for another try.
    try {
        return encodeDrawing(_board.strokes());
    } catch (const VantrelError &error) {
        _session->refuse(error);
        return std::nullopt;
    }
}

void DrawingTelephoneGameScreen::submitTurn()
{
    // A turn from a host's snapshot is sent back to the host, while any other turn goes into the
    // game on this device below. The snapshot is copied, so the session may replace its own during
    // the send.
    if (const auto snapshot = _session->viewerSnapshot(); snapshot && snapshot->assignment) {
        const DrawingTelephoneViewerAssignment assignment = *snapshot->assignment;
        if (const auto payload = turnPayload(assignment.kind))
            _session->sendViewerSubmission(assignment, *payload);
        // Returns even when there was no payload, so a failed drawing is not also offered to the
        // local route.
        return;
    }
    const auto assignment = _session->shownAssignment();
    if (!assignment)
        return;
    if (const auto payload = turnPayload(assignment->kind))
        _session->submit(*assignment, *payload);
}

QWidget *DrawingTelephoneGameScreen::buildWaiting(DrawingTelephonePhase, const QString &line,
                                                  const QString &subline)
{
    QVBoxLayout *layout = nullptr;
    QWidget *body = column(&layout);
    // One part of free space above and two below set the card above the middle: of 300 spare
    // pixels, 100 end up on top.
    layout->addStretch(1);
    QVBoxLayout *content = nullptr;
    QFrame *card = panel(body, &content);
    auto *icon = new QLabel(card);
    icon->setAlignment(Qt::AlignCenter);
    // The subline also picks the icon: a clock while others are still at work, a check mark when
    // this device's turns are done.
    icon->setPixmap(makeIcon(subline.isEmpty() ? IconKind::schedule : IconKind::check, kAccent, 40)
                        .pixmap(40, 40));
    content->addWidget(icon);
    auto *heading = label(line, TextStyle::title, card, QFont::Black);
    heading->setAlignment(Qt::AlignCenter);
    content->addWidget(heading);
    if (!subline.isEmpty()) {
        auto *detail = label(subline, TextStyle::body, card);
        detail->setAlignment(Qt::AlignCenter);
        content->addWidget(detail);
    }
    if (const auto notice = noticeText())
        content->addWidget(statusStrip(*notice, card));
    if (const QStringList away = awayNames(); !away.isEmpty())
        content->addWidget(statusStrip(DrawingTelephoneStrings::away(away), card));
    layout->addWidget(card);
    layout->addStretch(2);
    return body;
}

QWidget *DrawingTelephoneGameScreen::buildGame(const DrawingTelephoneGame &game)
{
    if (game.phase() == DrawingTelephonePhase::reveal)
        return buildReveal(game);
    // The session decides whose turn is shown. No assignment outside the reveal means nothing is
    // left to enter on this device.
    const auto assignment = _session->shownAssignment();
    if (!assignment)
        return buildWaiting(game.phase(), u"All turns are in."_s,
                            u"Waiting for the other players."_s);
    const QString name = _session->playerName(assignment->playerId);
    // Gives a detail line such as "Draw the clue · 3 left", counted over the whole game rather
    // than for this player.
    return buildTurn(buildTurnHeader(name, u"Pass to "_s + name,
                                     assignmentVerb(assignment->kind) + u" · "_s +
                                         QString::number(drawingtelephone::pendingCount(game)) +
                                         u" left"_s),
                     assignment->previousStep, assignment->kind);
}

QWidget *DrawingTelephoneGameScreen::buildViewerGame(const DrawingTelephoneViewerSnapshot &snapshot)
{
    if (!snapshot.assignment) {
        return buildWaiting(snapshot.phase, u"Waiting for the other players."_s, {});
    }
    const DrawingTelephoneViewerAssignment &turn = *snapshot.assignment;
    // The header shows this device's own player; without an identity, the player named in the
    // assignment is used instead.
    const QString own = _model.identity ? _model.identity->id : turn.playerId;
    return buildTurn(buildTurnHeader(snapshot.playerName(own), u"Your turn"_s,
                                     assignmentVerb(turn.kind) + u" · "_s +
                                         QString::number(snapshot.pendingCount) + u" left"_s),
                     turn.previousStep, turn.kind);
}

// Lists each chain as a card with its steps in order. Errors get a strip below the first card, as
// this view has no status holder.
QWidget *DrawingTelephoneGameScreen::buildReveal(const DrawingTelephoneGame &game)
{
    QVBoxLayout *layout = nullptr;
    QWidget *body = column(&layout);
    QVBoxLayout *content = nullptr;
    QFrame *first = panel(body, &content);
    auto *icon = new QLabel(first);
    icon->setPixmap(makeIcon(IconKind::smile, kAccent, 36).pixmap(36, 36));
    content->addWidget(icon);
    content->addWidget(label(u"Every prompt made it through the telephone."_s, TextStyle::title,
                             first, QFont::Black));
    auto *again = filledButton(u"Again"_s, IconKind::replay, first);
    again->setObjectName(u"drawing-telephone-again"_s);
    connect(again, &QPushButton::clicked, _session, &DrawingTelephoneSession::newRound);
    content->addWidget(again);
    layout->addWidget(first);
    if (const auto error = errorText())
        layout->addWidget(statusStrip(*error, body));
    int number = 0;
    for (const DrawingTelephoneChain &chain : game.chains()) {
        QVBoxLayout *steps = nullptr;
        QFrame *card = panel(body, &steps);
        steps->addWidget(
            label(u"Chain "_s + QString::number(++number), TextStyle::title, card, QFont::Bold));
        for (const DrawingTelephoneStep &step : chain.steps) {
            auto *box = new QFrame(card);
            box->setObjectName(u"drawing-telephone-step"_s);
            box->setStyleSheet(u"#drawing-telephone-step { background: white; border: 1px solid "
                               u"#EFE6D8; border-radius: 10px; }"_s);
            auto *inner = new QVBoxLayout(box);
            inner->addWidget(playerText(_session->playerName(step.assignedPlayerId) + u" · "_s +
                                            stepKindWord(step.kind),
                                        TextStyle::small, box));
            // Emptiness is tested before the kind, so an empty drawing gets the words for an empty
            // step and no preview. A step without any submission falls to the last branch and
            // shows a blank line under its heading.
            if (step.submission && step.submission->payload.isEmpty()) {
                inner->addWidget(label(DrawingTelephoneStrings::emptyStep(), TextStyle::body, box));
            } else if (step.submission &&
                       step.submission->kind == DrawingTelephoneStepKind::drawing) {
                inner->addWidget(new SketchPreview(step.submission->payload, box));
            } else {
                inner->addWidget(playerText(step.submission ? step.submission->payload : QString(),
                                            TextStyle::title, box));
            }
            steps->addWidget(box);
        }
        layout->addWidget(card);
    }
    layout->addStretch(1);
    return body;
}

QWidget *DrawingTelephoneGameScreen::buildJoinedRoom()
{
    QVBoxLayout *layout = nullptr;
    QWidget *body = column(&layout);
    QVBoxLayout *content = nullptr;
    QFrame *card = panel(body, &content);
    // One state, one message: a room this device is no longer in (closed,
    // its host gone, the join unanswered or refused) is headed by why.
    std::optional<QString> notice = noticeText();
    std::optional<QString> error = errorText();
    IconKind icon = IconKind::checkCircle;
    QString heading = u"Joined LAN room"_s;
    // While joined, the default heading stands and any notice or error follows as a strip.
    // Otherwise the heading says why the player is not in the room.
    if (!_session->joined()) {
        if (_session->tableStatus() == LanTableClient::Status::joining) {
            icon = IconKind::schedule;
            heading = u"Waiting for host"_s;
        } else {
            icon = IconKind::info;
            const auto said = _session->notice();
            // A leftover "joining" notice no longer applies here, so the error or the general text
            // is used instead. When the test passes, notice holds a value, since it was made from
            // the same session notice.
            if (said && said->code != DrawingTelephoneNotice::Code::joining) {
                heading = *notice;
            } else if (error) {
                heading = *error;
                // Cleared because it has become the heading; the strip below would repeat it. If a
                // notice takes the heading, an error is kept and still shown as a strip.
                error.reset();
            } else {
                heading = DrawingTelephoneStrings::notInRoom();
            }
            // By now the notice is either the heading or out of date, so it must not appear again
            // below.
            notice.reset();
        }
    }
    auto *row = new QHBoxLayout;
    auto *shownIcon = new QLabel(card);
    shownIcon->setPixmap(makeIcon(icon, kAccent, 28).pixmap(28, 28));
    row->addWidget(shownIcon);
    auto *headingLabel = label(heading, TextStyle::title, card, QFont::Bold);
    headingLabel->setObjectName(u"drawing-telephone-room-heading"_s);
    row->addWidget(headingLabel, 1);
    content->addLayout(row);
    const auto &room = _session->shownRoom();
    content->addWidget(playerText(room ? room->room.title : kGameName, TextStyle::body, card));
    // A host name that is missing or only spaces gets the general wording. Trimming is for the
    // test alone; a real name is shown as it came.
    const QString host =
        room && !room->room.hostName.trimmed().isEmpty() ? room->room.hostName : u"Nearby host"_s;
    content->addWidget(playerText(u"Host: "_s + host, TextStyle::body, card));
    if (notice)
        content->addWidget(statusStrip(*notice, card));
    if (error)
        content->addWidget(statusStrip(*error, card));
    auto *leave =
        new QPushButton(makeIcon(IconKind::arrowBack, Theme::brand(), 20), u"Leave Room"_s, card);
    leave->setObjectName(u"drawing-telephone-leave-room"_s);
    leave->setMinimumHeight(44);
    leave->setStyleSheet(u"QPushButton { background: white; color: #00264A; border: 1px solid "
                         u"#00264A; border-radius: 12px; }"_s);
    // Leaves the room but keeps the screen open, unlike the close button, which also reports the
    // exit.
    connect(leave, &QPushButton::clicked, _session, &DrawingTelephoneSession::leaveLanRoom);
    content->addWidget(leave);
    layout->addWidget(card);
    layout->addStretch(1);
    return body;
}

// Stores a factory under the game's id. The factory turns the general screen context into this
// screen's Model and then connects it to the controller.
void registerDrawingTelephoneGameScreen()
{
    registerGameScreen(
        u"drawing_telephone"_s, [](const GameScreenContext &context, QWidget *parent) -> QWidget * {
            DrawingTelephoneGameScreen::Model model;
            TransferAppController *controller = context.controller;
            // Without a controller the link and the identity keep their defaults, and no frames
            // are connected.
            if (controller) {
                model.link = &controller->gameLink(LanGame::drawingTelephone);
                if (const auto &identity = controller->identity())
                    model.identity =
                        DrawingTelephoneSession::Identity{identity->id, identity->name};
            }
            model.onExit = context.requestClose;
            model.onChipText = context.setChipText;
            model.onRoomActivity = context.setRoomActive;
            if (context.hostRoom) {
                model.hostRoomId = context.hostRoom->roomId;
                model.hostRoomTitle = context.hostRoomTitle;
            }
            auto *screen = new DrawingTelephoneGameScreen(std::move(model), parent);
            if (controller) {
                // The screen is the context object, so frames stop reaching the lambda as soon as
                // the screen is deleted.
                QObject::connect(controller, &TransferAppController::drawingTelephoneFrames, screen,
                                 [screen](const DrawingTelephoneLanFrame &frame) {
                                     screen->session().handleFrame(frame);
                                 });
            }
            // Joins only after the frames are connected, so the host's answer finds handleFrame()
            // in place. A room to host takes precedence, as it does in the constructor.
            if (controller && context.joinRoom && !context.hostRoom)
                screen->session().joinNamedRoom(context.joinRoom->hostDeviceId,
                                                context.joinRoom->roomId);
            return screen;
        });
}

} // namespace vantrel
