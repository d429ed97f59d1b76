/*
 * Lays out one timeline row as a Scene of drawn items and clickable areas. buildTimelineRow picks
 * the builder, and message rows are built here. For those, one content function fills a scene of
 * its own from the origin and returns its size; only then can addBubble draw a card that fits and
 * merge the content into it. Buttons and hotspots carry just an action number, and acting on it is
 * left to whoever shows the scene. Heights add up from top to bottom, so a changed gap moves what
 * follows it.
 */
#include "presentation/widgets/timeline_bubbles.h"

#include "domain/gamehub/game_launch_invite.h"
#include "presentation/gamehub/game_home_strings.h"
#include "presentation/widgets/transfer_bubbles.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kPadding = 12;
constexpr qreal kVerticalPadding = 10;
constexpr qreal kImageWidth = 260;
constexpr qreal kImageHeight = 180;
constexpr qreal kBrokenImageHeight = 120;
constexpr qreal kMediaWidth = 280;
constexpr qreal kMissingMediaWidth = 220;
constexpr qreal kInviteMinWidth = 260;

QFont emojiFont(TextStyle style)
{
    QFont font = Theme::font(style);
    // The emoji family comes first and the theme's own follows for characters it lacks.
    font.setFamilies({u"Noto Color Emoji"_s, font.family()});
    return font;
}

SceneButton actionButton(int action, IconKind icon, const QString &label)
{
    SceneButton button;
    button.action = action;
    button.icon = icon;
    button.label = label;
    button.tooltip = label;
    button.style = SceneButtonStyle::icon;
    button.iconSize = 14;
    return button;
}

// The time label and the message's small action buttons; gives the row's size.
QSizeF addMetaRow(Scene &scene, qreal y, const IncomingMessage &message,
                  const std::vector<SceneButton> &buttons)
{
    const QFont font = Theme::font(TextStyle::caption);
    const QString time = formatMessageTime(message.receivedAt);
    // Rounded up, with one more pixel at the label, so a fractional text width does not clip the
    // last digit.
    const qreal timeWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(time));
    const qreal rowHeight = 24;
    scene.label(QRectF(0, y, timeWidth + 1, rowHeight), time, font, Theme::secondaryText());
    qreal x = timeWidth + 6;
    for (const SceneButton &button : buttons) {
        const QSizeF size = button.size();
        // Centred in the row: a button 20 high starts 2 below the row's top.
        scene.button(QPointF(x, y + (rowHeight - size.height()) / 2), button);
        x += size.width() + 2;
    }
    // x still holds the gap after the last item, so the reported width is slightly more than what
    // is drawn.
    return QSizeF(x, rowHeight);
}

QSizeF addTextContent(Scene &scene, const IncomingMessage &message, qreal inner,
                      const TimelineEnvironment &env)
{
    const auto &strings = env.strings;
    // Whether the text is a link is decided by openableMessageUri, not by the message kind, so a
    // plain text message can get the link form too.
    const std::optional<QUrl> link = openableMessageUri(message);
    qreal y = 0;
    qreal width = 0;
    if (link) {
        QFont font = Theme::font(TextStyle::body);
        font.setUnderline(true);
        // 22 is the 16-pixel icon and a gap of 6. It is taken off the wrapping width here and
        // added back to the block's width below.
        const TextBlock block = TextBlock::wrapped(message.content, font, inner - 22);
        scene.icon(QRectF(0, 2, 16, 16), IconKind::link, Theme::brand());
        scene.text(QPointF(22, 0), block, Theme::brand());
        SceneHotspot spot;
        spot.action = bubbleLinkText;
        spot.rect = QRectF(QPointF(22, 0), block.size);
        spot.link = true;
        spot.focusable = false;
        scene.hotspot(spot);
        y = block.size.height();
        width = 22 + block.size.width();
    } else {
        const TextBlock block =
            TextBlock::wrapped(message.content, Theme::font(TextStyle::body), inner);
        scene.text(QPointF(0, 0), block, Theme::text());
        SceneHotspot spot;
        spot.action = bubbleMessageText;
        spot.rect = QRectF(QPointF(0, 0), block.size);
        spot.focusable = false;
        // The hotspot gets the very block that was drawn, so selection works on the same line
        // breaks.
        spot.selectableText = block;
        spot.textColor = Theme::text();
        scene.hotspot(spot);
        y = block.size.height();
        width = block.size.width();
    }
    std::vector<SceneButton> buttons{
        actionButton(bubbleCopy, IconKind::copy, strings.copyMessage())};
    if (link)
        buttons.push_back(actionButton(bubbleOpenLink, IconKind::openInNew, strings.openLink()));
    y += 4;
    const QSizeF meta = addMetaRow(scene, y, message, buttons);
    // A text of one word is narrower than its time and buttons, so the wider of the two sets the
    // bubble's width.
    return QSizeF(std::max(width, meta.width()), y + meta.height());
}

QSizeF addStickerContent(Scene &scene, const IncomingMessage &message, qreal inner,
                         const TimelineEnvironment &env)
{
    // A sticker is text as well, drawn large in the emoji font; it gets no hotspot, only the copy
    // button.
    const TextBlock block =
        TextBlock::wrapped(message.content, emojiFont(TextStyle::display), inner);
    scene.text(QPointF(0, 0), block, Theme::text());
    const qreal y = block.size.height() + 2;
    const QSizeF meta = addMetaRow(
        scene, y, message, {actionButton(bubbleCopy, IconKind::copy, env.strings.copyMessage())});
    return QSizeF(std::max(block.size.width(), meta.width()), y + meta.height());
}

QSizeF addImageContent(Scene &scene, const IncomingMessage &message, qreal inner,
                       const TimelineEnvironment &env)
{
    const qreal width = std::min(kImageWidth, inner);
    // Asks for the same size messagePictureSize announces. With no picture source the image counts
    // as unavailable.
    const ImageThumbnails::Entry picture =
        env.picture ? env.picture(message.content, QSize(int(width), int(kImageHeight)))
                    : ImageThumbnails::Entry{ImageThumbnails::Entry::State::unavailable, {}};
    // Loading and ready share this height, so the row does not jump when the picture arrives. Only
    // an unavailable one is lower.
    qreal height = kImageHeight;
    if (picture.state == ImageThumbnails::Entry::State::ready) {
        scene.pixmap(QRectF(0, 0, width, height), picture.pixmap, Theme::imageRadius);
    } else if (picture.state == ImageThumbnails::Entry::State::loading) {
        scene.box(QRectF(0, 0, width, height), Theme::surfaceHighest(), QColor(),
                  Theme::imageRadius);
    } else {
        height = kBrokenImageHeight;
        scene.box(QRectF(0, 0, width, height), Theme::surfaceHighest(), QColor(),
                  Theme::imageRadius);
        scene.icon(QRectF(width / 2 - 16, height / 2 - 16, 32, 32), IconKind::brokenImage,
                   Theme::secondaryText());
    }
    // Added in all three states and as high as what was drawn, so a broken picture can be clicked
    // too.
    SceneHotspot spot;
    spot.action = bubbleImage;
    spot.rect = QRectF(0, 0, width, height);
    spot.link = true;
    spot.focusable = false;
    spot.tooltip = env.strings.openImage();
    scene.hotspot(spot);
    qreal y = height;
    const QString note = message.imageNote.trimmed();
    // A note of nothing but blanks takes no space. Others wrap at the picture's width rather than
    // the bubble's.
    if (!note.isEmpty()) {
        const TextBlock block = TextBlock::wrapped(note, Theme::font(TextStyle::small), width);
        scene.text(QPointF(0, y + 6), block, Theme::secondaryText());
        y += 6 + block.size.height();
    }
    const QSizeF meta = addMetaRow(
        scene, y + 4, message,
        {actionButton(bubbleCopy, IconKind::copy, env.strings.copyImage()),
         actionButton(bubbleOpenImage, IconKind::eye, env.strings.openImage()),
         actionButton(bubbleEditImageNote, IconKind::editNote, env.strings.editImageNote())});
    return QSizeF(std::max(width, meta.width()), y + 4 + meta.height());
}

QSizeF addMissingMedia(Scene &scene, qreal width, const TransferStrings &strings)
{
    const qreal w = std::min(kMissingMediaWidth, width);
    scene.icon(QRectF(0, 4, 18, 18), IconKind::errorOutline, Theme::error());
    const TextBlock block =
        TextBlock::wrapped(strings.mediaUnavailable(), Theme::font(TextStyle::small), w - 26);
    scene.text(QPointF(26, std::max<qreal>(0, 13 - block.size.height() / 2)), block, Theme::text());
    return QSizeF(w, std::max<qreal>(26, block.size.height()));
}

QSizeF addMediaControls(Scene &scene, qreal y, qreal width, const IncomingMessage &message,
                        MediaPlayback &player, const TransferStrings &strings)
{
    const bool video = message.kind == MessageKind::video;
    const qreal rowHeight = 40;
    SceneButton playPause;
    playPause.action = bubblePlayPause;
    playPause.style = SceneButtonStyle::tonalIcon;
    playPause.icon = player.isPlaying() ? IconKind::pause : IconKind::play;
    playPause.label = player.isPlaying() ? strings.pause() : strings.play();
    playPause.tooltip = playPause.label;
    playPause.iconSize = 18;
    const QSizeF buttonSize = playPause.size();
    scene.button(QPointF(0, y + (rowHeight - buttonSize.height()) / 2), playPause);
    qreal x = buttonSize.width() + 6;
    scene.icon(QRectF(x, y + (rowHeight - 18) / 2, 18, 18),
               video ? IconKind::videocam : IconKind::mic, Theme::secondaryText());
    // 18 for the icon and a gap of 6.
    x += 24;

    const qint64 duration = std::max<qint64>(0, player.durationMs());
    // The position is capped only once the duration is known: 10050 of 10000 shows as 10000. While
    // the duration is still 0 the elapsed time is shown as it is.
    const qint64 position =
        std::min(std::max<qint64>(0, player.positionMs()),
                 duration > 0 ? duration : std::max<qint64>(0, player.positionMs()));
    const QFont timeFont = Theme::font(TextStyle::caption);
    const QString time = formatMediaDuration(position) + u" / "_s + formatMediaDuration(duration);
    const qreal timeWidth = std::ceil(QFontMetricsF(timeFont).horizontalAdvance(time)) + 2;
    // What the button, the icon and the time leave over. With a width of 280, x at 62 and a time
    // 70 wide, that is 140. The label and the slider share it, one above the other.
    const qreal column = std::max<qreal>(40, width - x - timeWidth - 8);
    const TextBlock label =
        TextBlock::elided(video ? strings.videoMessage() : strings.audioMessage(),
                          Theme::font(TextStyle::small), column);
    scene.text(QPointF(x, y + 2), label, Theme::text());
    // The slider: track 2 high, thumb of radius 5, 10 around it to grab.
    const qreal maximum = std::max<qreal>(qreal(duration), 1);
    // A position of 2500 in 10000 gives 0.25. The maximum of at least 1 avoids a division by zero
    // before the duration is known.
    const qreal fraction = std::clamp(qreal(position) / maximum, 0.0, 1.0);
    // Drawn in by the thumb's radius on both sides, so the thumb stays inside the column at either
    // end.
    const QRectF track(x + 5, y + 28, column - 10, 2);
    scene.progressBar(track, fraction, Theme::brand(), Theme::brandTint(0.18));
    scene.circle(QPointF(track.left() + track.width() * fraction, track.center().y()), 5,
                 Theme::brand());
    SceneHotspot seek;
    seek.action = bubbleSeek;
    // Exactly as wide as the track, so a pointer's place across the hotspot is the fraction to
    // seek to.
    seek.rect = QRectF(track.left(), track.center().y() - 10, track.width(), 20);
    seek.slider = true;
    seek.focusable = false;
    scene.hotspot(seek);
    scene.label(QRectF(x + column + 8, y, timeWidth, rowHeight), time, timeFont,
                Theme::secondaryText());
    return QSizeF(width, rowHeight);
}

QSizeF addMediaContent(Scene &scene, const IncomingMessage &message, qreal inner,
                       const TimelineEnvironment &env)
{
    const auto &strings = env.strings;
    const qreal width = std::min(kMediaWidth, inner);
    QSizeF content;
    MediaPlayback *player = env.player ? env.player(message) : nullptr;
    // The file is checked before the player's state; otherwise a missing file with no player would
    // show the spinner instead of the notice.
    if (!QFileInfo(message.content).isFile() ||
        (player && player->state() == MediaPlayback::State::failed)) {
        content = addMissingMedia(scene, inner, strings);
    } else if (!player || player->state() == MediaPlayback::State::initializing) {
        const qreal w = std::min(kMissingMediaWidth, inner);
        // No player yet looks the same as one still starting. The spinner is 20 high with 17 above
        // and below, which makes the 54.
        scene.spinner(QRectF(w / 2 - 10, 17, 20, 20), Theme::brand(), 2);
        content = QSizeF(w, 54);
    } else {
        qreal y = 0;
        if (message.kind == MessageKind::video) {
            // Until the player knows its proportions the video is a square. At 280 wide, an aspect
            // of 1.78 gives a height of 157.
            const qreal aspect = player->aspectRatio() > 0 ? player->aspectRatio() : 1.0;
            const qreal height = std::round(width / aspect);
            // The scene keeps this drawing function and may outlive the player. The guarded
            // pointer turns null when the player is destroyed, and the area then stays black.
            QPointer<MediaPlayback> source(player);
            scene.custom(QRectF(0, 0, width, height),
                         [source](QPainter &painter, const QRectF &rect) {
                             painter.fillRect(rect, Qt::black);
                             if (!source)
                                 return;
                             // Fetched while painting, so a repaint is enough to show the next
                             // frame and the scene need not be rebuilt.
                             const QImage frame = source->videoFrame();
                             if (!frame.isNull())
                                 painter.drawImage(rect, frame);
                         });
            y = height + 6;
        }
        const QSizeF controls = addMediaControls(scene, y, width, message, *player, strings);
        content = QSizeF(width, y + controls.height());
    }
    // Placed below the content whatever its state, so time and copy remain when the media cannot
    // be played.
    const QSizeF meta =
        addMetaRow(scene, content.height() + 4, message,
                   {actionButton(bubbleCopy, IconKind::copy, strings.copyMessage())});
    return QSizeF(std::max(content.width(), meta.width()), content.height() + 4 + meta.height());
}

QSizeF addInviteCard(Scene &scene, const IncomingMessage &message, const GameLaunchInvite &invite,
                     qreal inner, const TimelineEnvironment &env)
{
    const auto &strings = env.strings;
    // An inner width of 396 gives 300, 280 gives 280 and 200 gives 200: the card stops growing at
    // 300 and does not exceed the bubble.
    const qreal width = std::min(inner, std::max(kInviteMinWidth, std::min(inner, 300.0)));
    scene.box(QRectF(0, 0, 42, 42), Theme::brand(), QColor(), Theme::tileRadius);
    scene.icon(QRectF(10, 10, 22, 22), IconKind::gamepad, Qt::white);
    // 42 for the tile and a gap of 12. Title and host are cut to this width rather than wrapped,
    // which lets the rows below stand at fixed heights.
    const qreal textWidth = width - 54;
    const TextBlock title =
        TextBlock::elided(invite.displayTitle(), Theme::font(TextStyle::label), textWidth);
    const TextBlock host = TextBlock::elided(strings.gameInviteFrom(invite.hostName),
                                             Theme::font(TextStyle::small), textWidth);
    scene.text(QPointF(54, 2), title, Theme::text());
    scene.text(QPointF(54, 4 + title.size.height()), host, Theme::secondaryText());
    qreal y = 50;
    scene.icon(QRectF(0, y + 2, 14, 14), IconKind::extension, Theme::secondaryText());
    const QString runtime = invite.runtime == GameLaunchInviteRuntime::vrma
                                ? u"VRMA"_s
                                : GameHomeStrings(strings.language()).builtInGame();
    const QFont small = Theme::font(TextStyle::small);
    const qreal runtimeWidth = std::ceil(QFontMetricsF(small).horizontalAdvance(runtime)) + 1;
    scene.label(QRectF(20, y, runtimeWidth, 18), runtime, small, Theme::secondaryText());
    scene.label(QRectF(20 + runtimeWidth + 8, y, 60, 18), formatMessageTime(message.receivedAt),
                Theme::font(TextStyle::caption), Theme::secondaryText());
    y += 26;
    SceneButton join;
    join.action = bubbleJoinInvite;
    join.style = SceneButtonStyle::filled;
    join.compact = true;
    // Judged when the scene is built, so a button on show changes only with the next build. The
    // system clock stands in when the environment gives no time.
    if (invite.isExpired(env.now.isValid() ? env.now : QDateTime::currentDateTime())) {
        join.label = strings.gameInviteExpired();
        join.icon = IconKind::timerOff;
        join.enabled = false;
    } else {
        join.label = invite.runtime == GameLaunchInviteRuntime::vrma ? strings.openGame()
                                                                     : strings.joinGame();
        join.icon = IconKind::play;
        // An invite still open keeps its normal label but is disabled where joining is not
        // possible.
        join.enabled = env.canJoinGameInvites;
    }
    join.tooltip = join.label;
    join.minWidth = width;
    // The minimum width makes the button span the card. Its height comes from the button, so the
    // card's size is known only after placing it.
    const QSizeF natural = scene.button(QPointF(0, y), join).size();
    return QSizeF(width, y + natural.height());
}

Scene buildMessageBubble(const ChatTimelineRow &row, qreal width, const TimelineEnvironment &env)
{
    // Taken without a check: the row must hold a message, as buildTimelineRow has tested.
    const IncomingMessage &message = *row.item.message();
    const qreal maxWidth = messageBubbleMaxWidth(width);
    const qreal inner = maxWidth - 2 * kPadding;
    Scene scene;
    const QString sender = message.isOutbound ? env.strings.toDevice(message.deviceName)
                                              : env.strings.fromDevice(message.deviceName);
    // The sender line belongs to the row, not to the bubble, so it goes into the outer scene. The
    // result is where the bubble starts.
    const qreal top = bubble::addRowHead(scene, row, width, maxWidth, sender);
    Scene content;
    QSizeF size;
    switch (message.kind) {
    case MessageKind::image:
        size = addImageContent(content, message, inner, env);
        break;
    case MessageKind::audio:
    case MessageKind::video:
        size = addMediaContent(content, message, inner, env);
        break;
    case MessageKind::sticker:
        size = addStickerContent(content, message, inner, env);
        break;
    case MessageKind::gameInvite:
        // An invite whose content cannot be parsed falls through and is shown as plain text
        // instead of leaving the bubble empty.
        if (const auto invite = GameLaunchInvite::tryParseContent(message.content, env.now)) {
            size = addInviteCard(content, message, *invite, inner, env);
            break;
        }
        [[fallthrough]];
    case MessageKind::text:
    case MessageKind::link:
        size = addTextContent(content, message, inner, env);
        break;
    }
    bubble::addBubble(scene, content, size, top, width, message.isOutbound, kPadding);
    return scene;
}

} // namespace

qreal messageBubbleMaxWidth(qreal width)
{
    // From 520 available pixels on the bubble stays at 420. Below that it takes 78 percent, so 400
    // gives 312, but it does not go under 80.
    const qreal available = width - 2 * kTimelineMargin;
    return available >= 520 ? 420 : std::max<qreal>(80, available * 0.78);
}

QSize messagePictureSize(qreal width)
{
    // Has to follow the arithmetic of buildMessageBubble and addImageContent. If the two drift
    // apart, pictures are prepared in one size and asked for in another.
    const qreal inner = messageBubbleMaxWidth(width) - 2 * kPadding;
    return QSize(int(std::min(kImageWidth, inner)), int(kImageHeight));
}

namespace bubble {

QColor fillFor(bool outgoing)
{
    return outgoing ? Theme::outgoingFill() : Theme::incomingFill();
}

QColor borderFor(bool outgoing)
{
    return outgoing ? Theme::outgoingBorder() : Theme::incomingBorder();
}

qreal addRowHead(Scene &scene, const ChatTimelineRow &row, qreal width, qreal bubbleWidth,
                 const QString &senderLine)
{
    // The gap applies to each row, but the sender line only to the first of a run; later rows
    // start their bubble right after the gap.
    qreal y = row.gapAbove;
    if (!row.startsRun)
        return y;
    // Cut to the bubble's width, so a long device name stays on one line.
    const TextBlock line =
        TextBlock::elided(senderLine, Theme::font(TextStyle::small, QFont::DemiBold), bubbleWidth);
    const qreal x =
        row.item.isOutgoing() ? width - kTimelineMargin - line.size.width() : kTimelineMargin;
    scene.text(QPointF(x, y), line, Theme::secondaryText());
    return y + line.size.height() + 4;
}

void addBubble(Scene &scene, const Scene &content, const QSizeF &contentSize, qreal top,
               qreal width, bool outgoing, qreal padding)
{
    // The standard padding of 12 goes with 10 above and below; another value is used on all four
    // sides. The exact comparison holds because the caller passes the constant itself.
    const qreal vertical = padding == kPadding ? kVerticalPadding : padding;
    // Whole pixels, rounded up: content of 100.4 by 50 with standard padding makes a bubble of 125
    // by 70.
    const QSizeF size(std::ceil(contentSize.width() + 2 * padding),
                      std::ceil(contentSize.height() + 2 * vertical));
    // Outgoing bubbles keep the margin on the right, so they grow to the left; incoming ones do
    // the opposite.
    const qreal x = outgoing ? width - kTimelineMargin - size.width() : kTimelineMargin;
    scene.box(QRectF(QPointF(x, top), size), fillFor(outgoing), borderFor(outgoing),
              Theme::bubbleRadius, true);
    // Focus is shown around the bubble, not around the full width of the row.
    scene.focusRect = QRectF(QPointF(x, top), size);
    // The content was laid out from 0, 0; the offset moves its drawings and its hotspots together
    // to the inside of the padding.
    scene.merge(content, QPointF(x + padding, top + vertical));
    // A little air under the shadow.
    scene.size = QSizeF(width, top + size.height() + 3);
}

} // namespace bubble

Scene buildTimelineRow(const ChatTimelineRow &row, qreal width, const TimelineEnvironment &env)
{
    // The last case has no test of its own: a row that is neither message nor transfer is built as
    // a batch.
    if (row.item.message())
        return buildMessageBubble(row, width, env);
    if (row.item.transfer())
        return buildTransferBubble(row, width, env);
    return buildBatchBubble(row, width, env);
}

} // namespace vantrel
