/*
 * Builds the card shown in place of a device list, as a scroll area around one content page. The
 * constructor creates the widgets without their texts; apply() fills those in and can be called
 * again with other strings or another QR choice. The toggle button's checked state is the only
 * record of whether the guide is open, and setGuideExpanded() brings the icon and the details in
 * line with it. The area is meant to be as tall as its page, so the size methods pass on the
 * page's height for a width, and code that changes that height ends with updateGeometry().
 */
#include "presentation/widgets/empty_device_state.h"

#include "presentation/kit/dialogs.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Word wrap makes the label's height depend on its width, which is what the card's own height is
// computed from. Plain text format shows any markup in a string as characters.
QLabel *wrappedLabel(QWidget *parent, TextStyle style, QFont::Weight weight, const QColor &color,
                     Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style, weight));
    label->setAlignment(alignment);
    label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(color.name()));
    return label;
}

QLabel *iconLabel(QWidget *parent, IconKind icon, const QColor &color, int size)
{
    auto *label = new QLabel(parent);
    label->setPixmap(makeIcon(icon, color, size).pixmap(size, size));
    label->setStyleSheet(u"background: transparent;"_s);
    return label;
}

// A step of the guide: its number in a small filled circle, then the text.
QWidget *stepRow(int number, QLabel *text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spaceS);
    auto *badge = new QLabel(QString::number(number), row);
    badge->setAlignment(Qt::AlignCenter);
    // A 20 pixel square with the 10 pixel corner radius below comes out as a circle.
    badge->setFixedSize(20, 20);
    badge->setFont(Theme::font(TextStyle::caption, QFont::Bold));
    badge->setStyleSheet(
        u"color: white; background: %1; border-radius: 10px;"_s.arg(Theme::brand().name()));
    layout->addWidget(badge, 0, Qt::AlignTop);
    // Adding the label to this layout makes the row its parent, whichever parent it was created
    // with, so deleting the row also deletes its text.
    layout->addWidget(text, 1);
    return row;
}

} // namespace

EmptyDeviceState::EmptyDeviceState(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(u"emptyDeviceState"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *content = new QWidget;
    content->setObjectName(u"emptyDeviceContent"_s);
    // The selector by object name keeps this rule to the page itself; a bare rule would pass down
    // to the widgets inside it.
    content->setStyleSheet(u"#emptyDeviceContent { background: transparent; }"_s);
    // In place before it is filled: placing a filled page under the styled
    // area would polish every widget in it again.
    setWidget(content);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *box = new QWidget(content);
    box->setObjectName(u"emptyDeviceBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        u"#emptyDeviceBox { background: %1; border: 1px solid %2;"
        " border-radius: 12px; }"_s.arg(Theme::surface().name(), Theme::border().name()));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(Theme::spaceM, Theme::spaceM, Theme::spaceM, Theme::spaceM);
    layout->setSpacing(Theme::spaceS);
    layout->addWidget(iconLabel(box, IconKind::personSearch, Theme::mutedText(), 28), 0,
                      Qt::AlignHCenter);
    _title = wrappedLabel(box, TextStyle::label, QFont::DemiBold, Theme::text(), Qt::AlignHCenter);
    _hint =
        wrappedLabel(box, TextStyle::small, QFont::Normal, Theme::mutedText(), Qt::AlignHCenter);
    layout->addWidget(_title);
    layout->addWidget(_hint);
    _showQr = makePushButton(QString(), IconKind::qr, SceneButtonStyle::outlined, box);
    _showQr->setObjectName(u"showQr"_s);
    layout->addWidget(_showQr, 0, Qt::AlignHCenter);
    layout->addSpacing(Theme::spaceXs);

    auto *guide = new QWidget(box);
    guide->setObjectName(u"hotspotLanGuide"_s);
    guide->setAttribute(Qt::WA_StyledBackground);
    guide->setStyleSheet(
        u"#hotspotLanGuide { background: %1; border: 1px solid %2;"
        " border-radius: 10px; }"_s.arg(Theme::mutedSurface().name(), Theme::border().name()));
    auto *guideLayout = new QVBoxLayout(guide);
    guideLayout->setContentsMargins(Theme::spaceM, Theme::spaceM, Theme::spaceM, Theme::spaceM);
    guideLayout->setSpacing(Theme::spaceS);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Theme::spaceS);
    titleRow->addWidget(iconLabel(guide, IconKind::hotspot, Theme::brand(), 20), 0, Qt::AlignTop);
    _guideTitle = wrappedLabel(guide, TextStyle::label, QFont::DemiBold, Theme::text());
    titleRow->addWidget(_guideTitle, 1);
    _guideToggle = new QToolButton(guide);
    _guideToggle->setObjectName(u"hotspotGuideToggle"_s);
    _guideToggle->setCheckable(true);
    _guideToggle->setAutoRaise(true);
    _guideToggle->setCursor(Qt::PointingHandCursor);
    _guideToggle->setIconSize(QSize(20, 20));
    titleRow->addWidget(_guideToggle, 0, Qt::AlignTop);
    guideLayout->addLayout(titleRow);
    _guideDetails = new QWidget(guide);
    _guideDetails->setObjectName(u"hotspotGuideDetails"_s);
    auto *details = new QVBoxLayout(_guideDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(Theme::spaceS);
    _guideIntro = wrappedLabel(_guideDetails, TextStyle::small, QFont::Normal, Theme::text());
    details->addWidget(_guideIntro);
    // Stays empty until apply() knows how many steps there are.
    _steps = new QVBoxLayout;
    _steps->setSpacing(Theme::spaceXs + 2);
    details->addLayout(_steps);
    _lanIpNote = wrappedLabel(_guideDetails, TextStyle::small, QFont::DemiBold, Theme::text());
    _caveat = wrappedLabel(_guideDetails, TextStyle::small, QFont::Normal, Theme::mutedText());
    details->addWidget(_lanIpNote);
    details->addWidget(_caveat);
    // The title bar's refresh does the same while the guide is closed.
    _retry =
        makePushButton(QString(), IconKind::refresh, SceneButtonStyle::outlined, _guideDetails);
    _retry->setObjectName(u"retryNetwork"_s);
    details->addWidget(_retry, 0, Qt::AlignLeft);
    guideLayout->addWidget(_guideDetails);
    layout->addWidget(guide);
    outer->addWidget(box);
    // Takes up spare height, so the box stays at the top instead of being stretched.
    outer->addStretch(1);

    // The card only reports these clicks as signals; whoever owns it does the work.
    connect(_showQr, &QPushButton::clicked, this, &EmptyDeviceState::showQrRequested);
    connect(_retry, &QPushButton::clicked, this, &EmptyDeviceState::retryNetworkRequested);
    // setGuideExpanded() calls setChecked() in turn, but toggled is emitted only on a real change,
    // so the two do not loop.
    connect(_guideToggle, &QToolButton::toggled, this, &EmptyDeviceState::setGuideExpanded);
    // A new toggle is already unchecked and would emit nothing, so the call is made directly to
    // set the first icon and hide the details.
    setGuideExpanded(false);
}

int EmptyDeviceState::heightForWidth(int width) const
{
    // With no frame and no scroll bars the page is as wide as the area, so the same width can be
    // passed on unchanged.
    return widget()->heightForWidth(width);
}

QSize EmptyDeviceState::sizeHint() const
{
    // Texts cannot be wrapped sensibly at a width of 0 or 1, so 320 stands in. At 400 the hint is
    // 400 by the height the page needs at 400.
    const int width = this->width() > 1 ? this->width() : 320;
    return QSize(width, heightForWidth(width));
}

QSize EmptyDeviceState::minimumSizeHint() const
{
    // The full height is also the minimum: a layout that squeezed the card would cut off its end,
    // with no scroll bar to reach it.
    return QSize(QScrollArea::minimumSizeHint().width(), sizeHint().height());
}

bool EmptyDeviceState::isGuideExpanded() const
{
    return _guideToggle->isChecked();
}

// Called from code with a new state, this runs once more from inside setChecked() through the
// toggled signal; the second pass sets the same values again and changes nothing.
void EmptyDeviceState::setGuideExpanded(bool expanded)
{
    _guideToggle->setChecked(expanded);
    _guideToggle->setIcon(
        makeIcon(expanded ? IconKind::expandLess : IconKind::expandMore, Theme::mutedText(), 20));
    _guideDetails->setVisible(expanded);
    // Hidden details take no room in the layout, so the parent has to ask for the height again.
    updateGeometry();
}

void EmptyDeviceState::apply(const TransferStrings &strings, bool offersQr)
{
    _title->setText(strings.noOnlineDevicesYet());
    _hint->setText(strings.emptyDeviceDiscoveryHint());
    _showQr->setText(strings.showQr());
    _showQr->setVisible(offersQr);
    _guideTitle->setText(strings.hotspotLanGuideTitle());
    _guideToggle->setToolTip(strings.hotspotLanGuideTitle());
    // The toggle shows only an icon, so the guide's title serves as its tooltip and as its name
    // for screen readers.
    _guideToggle->setAccessibleName(strings.hotspotLanGuideTitle());
    _guideIntro->setText(strings.hotspotLanGuideIntro());
    const QStringList steps = strings.hotspotLanGuideSteps();
    // Rows are rebuilt only when the number of steps differs, as on the first call; otherwise the
    // existing labels just get new texts below.
    if (steps.size() != _stepLabels.size()) {
        // takeAt() returns null once the layout is empty, which ends the loop. It hands over the
        // layout item but leaves the widget alone, so both are deleted.
        while (QLayoutItem *item = _steps->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The labels were deleted along with their rows, so the old pointers must go before new
        // ones are added.
        _stepLabels.clear();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            auto *text = wrappedLabel(this, TextStyle::small, QFont::Normal, Theme::text());
            _stepLabels.append(text);
            _steps->addWidget(stepRow(int(i + 1), text, _guideDetails));
        }
    }
    // Both lists have the same length by now, so the index is valid in each.
    for (qsizetype i = 0; i < steps.size(); ++i)
        _stepLabels[i]->setText(steps[i]);
    _lanIpNote->setText(strings.hotspotLanGuideLanIpNote());
    _caveat->setText(strings.hotspotLanGuideCaveat());
    _retry->setText(strings.retryNetwork());
    updateGeometry();
}

QStringList EmptyDeviceState::guideSteps() const
{
    QStringList steps;
    for (const QLabel *label : _stepLabels)
        steps.append(label->text());
    return steps;
}

} // namespace vantrel
