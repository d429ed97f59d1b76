/*
 * Shows the call log as a scrolling list and copies it as text. The constructor reads the log once
 * and builds one label per entry from that snapshot, so the list does not change while the dialog
 * is open. copyLog() calls the same reader again and formats with the same function, so the
 * clipboard can hold entries that came after the list was built.
 */
#include "presentation/dashboard/calls/call_diagnostics_dialog.h"

#include "presentation/dashboard/calls/call_actions.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

CallDiagnosticsDialog::CallDiagnosticsDialog(std::function<QList<LanCallDiagnosticEvent>()> readLog,
                                             TransferStrings strings, QWidget *parent)
    : QDialog(parent), _readLog(std::move(readLog)), _strings(strings)
{
    setObjectName(u"callDiagnosticsDialog"_s);
    setWindowTitle(strings.callDiagnostics());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(Theme::spaceL);
    auto *title = new QLabel(strings.callDiagnostics(), this);
    title->setFont(Theme::font(TextStyle::title));
    column->addWidget(title);

    // A missing reader counts as an empty log.
    const QList<LanCallDiagnosticEvent> log =
        _readLog ? _readLog() : QList<LanCallDiagnosticEvent>{};
    if (log.isEmpty()) {
        _empty = new QLabel(strings.noCallDiagnostics(), this);
        _empty->setFont(Theme::font(TextStyle::body));
        _empty->setFixedWidth(kContentWidth);
        column->addWidget(_empty);
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(Theme::spaceXs);
        // Walks backwards to put the newest entry on top; the index is signed, so the loop can end
        // below zero. Three entries give rows 2, 1, 0 with dividers after the first two.
        for (qsizetype i = log.size() - 1; i >= 0; --i) {
            auto *line = new QLabel(formatCallDiagnostic(log[i]), list);
            // Keeps markup in an entry from being interpreted, so the line reads exactly as it is
            // copied.
            line->setTextFormat(Qt::PlainText);
            line->setWordWrap(true);
            line->setFont(Theme::font(TextStyle::small));
            line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            rows->addWidget(line);
            _lines.append(line);
            if (i > 0)
                rows->addWidget(makeThinDivider(list));
        }
        rows->addStretch();
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(u"callDiagnosticsList"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of the list, which was made without a parent.
        scroll->setWidget(list);
        scroll->setFixedWidth(kContentWidth);
        // Leaves room for the vertical bar: with a bar 14 wide the list gets 546 of the 560
        // pixels. The horizontal bar is off, so a wider list would be cut.
        const int listWidth = kContentWidth - scroll->verticalScrollBar()->sizeHint().width();
        list->setFixedWidth(listWidth);
        // Wrapped lines: the height at the list's own width, not the hint's.
        const int needed = rows->totalHeightForWidth(listWidth);
        // A short log shrinks the area to its content; one needing 900 pixels gets 420 and
        // scrolls.
        scroll->setFixedHeight(std::min(kMaxListHeight, needed));
        column->addWidget(scroll);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    _copy =
        makePushButton(strings.copyCallDiagnostics(), IconKind::copy, SceneButtonStyle::text, this);
    _copy->setObjectName(u"copyCallDiagnostics"_s);
    _copy->setEnabled(!log.isEmpty());
    _close = makePushButton(strings.close(), IconKind::none, SceneButtonStyle::filled, this);
    _close->setObjectName(u"close"_s);
    buttons->addWidget(_copy);
    buttons->addWidget(_close);
    column->addLayout(buttons);
    connect(_copy, &QPushButton::clicked, this, &CallDiagnosticsDialog::copyLog);
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    _close->setFocus();
}

// Read from the labels, so newest first, and empty when the log was empty at opening.
QStringList CallDiagnosticsDialog::shownLines() const
{
    QStringList lines;
    for (const QLabel *line : _lines)
        lines.append(line->text());
    return lines;
}

// Keeps the reader's order, unlike the list on screen, and puts line breaks only between entries.
void CallDiagnosticsDialog::copyLog()
{
    QStringList lines;
    const QList<LanCallDiagnosticEvent> log =
        _readLog ? _readLog() : QList<LanCallDiagnosticEvent>{};
    for (const LanCallDiagnosticEvent &entry : log)
        lines.append(formatCallDiagnostic(entry));
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
    if (isVisible())
        showSnackBar(this, _strings.callDiagnosticsCopied());
}

} // namespace vantrel
