/*
 * Turns transfer tasks into a searchable list of drawn rows inside a framed panel. apply() keeps a
 * copy of the tasks sorted by time; refilter() narrows it by the search text, fills the model and
 * swaps in the empty box when nothing is left. The delegate gets a row's Scene from
 * buildReceivedRow(). Clicks come back through onAction(), which looks the task up in the filtered
 * model and calls the owner's callback or starts a file action. Outside fill mode the height is
 * measured again after a refilter or a change of width.
 */
#include "presentation/dashboard/received_files_panel.h"

#include "platform/async.h"
#include "platform/text_format.h"
#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/transfer_bubbles.h"
#include "presentation/widgets/transfer_labels.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Row heights leave out the divider: a first row is 64 tall in all, a later one 65 because its
// line adds 1 on top.
constexpr qreal kReceivedRowHeight = 64;
constexpr qreal kReceivedTimeColumn = 124;
// Below this room beside the time column, the time and size go under the
// name and its line (a phone held upright), and the row is this tall.
constexpr qreal kReceivedTextRoom = 200;
constexpr qreal kStackedRowHeight = 82;

// Decides both the file buttons and the underlined name, so a name looks like a link exactly when
// the row can open something. A completed task without a saved path does not count.
bool canOpenReceived(const FileTransferTask &task)
{
    return task.status == FileTransferStatus::completed && task.localPath &&
           !task.localPath->isEmpty();
}

// The buttons at the row's end, from the right: reject and accept while a
// decision is offered, then show in folder and open once it can be opened.
std::vector<SceneButton> receivedRowButtons(const ReceivedFileRow &row,
                                            const TransferStrings &strings)
{
    // The two pairs exclude each other, since a task cannot be awaiting a decision and completed
    // at once; a row has two buttons or none. The order matters: buildReceivedRow() places them
    // from the right edge inwards.
    const FileTransferTask &task = row.task;
    std::vector<SceneButton> buttons;
    if (row.offersDecision && task.status == FileTransferStatus::awaitingDecision) {
        buttons.push_back(compactButton(ReceivedFilesPanel::reject, strings.reject(),
                                        IconKind::close, SceneButtonStyle::outlined));
        buttons.push_back(compactButton(ReceivedFilesPanel::accept, strings.accept(),
                                        IconKind::check, SceneButtonStyle::filled));
    }
    if (canOpenReceived(task)) {
        buttons.push_back(iconButton(ReceivedFilesPanel::showInFolder, IconKind::folderOpen,
                                     strings.showInFolder()));
        buttons.push_back(
            iconButton(ReceivedFilesPanel::openFile, IconKind::openInNew, strings.openFile()));
    }
    return buttons;
}

// Lays out one row in two passes: it first measures the buttons and the time column to learn how
// much room the text has, then draws around that. The result depends only on the row, the width,
// the strings and the theme, and its size carries the height the row needs.
Scene buildReceivedRow(const ReceivedFileRow &row, qreal width, const TransferStrings &strings)
{
    const FileTransferTask &task = row.task;
    const QFont small = Theme::font(TextStyle::small);
    const QFontMetricsF smallMetrics(small);
    const QString time = formatReceivedFileTime(task.createdAt, strings);
    const QString size = formatByteSize(task.totalBytes);
    // The column is as wide as the wider text plus 4, but at most 124: texts of 80 and 50 give 84,
    // while a text of 130 gives 124 and not 134.
    const qreal column = std::min<qreal>(
        kReceivedTimeColumn,
        std::max(smallMetrics.horizontalAdvance(time), smallMetrics.horizontalAdvance(size)) + 4);
    const std::vector<SceneButton> buttons = receivedRowButtons(row, strings);
    // This sum must match the steps of the drawing loop below, including the extra gap at the
    // accept button; otherwise the text would run under the buttons or stop short of them.
    qreal buttonsWidth = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttonsWidth += buttons[i].size().width();
        // The decision buttons stand a little apart.
        if (buttons[i].action == ReceivedFilesPanel::accept)
            buttonsWidth += Theme::spaceS;
    }
    const qreal textLeft = Theme::spaceM + 40 + Theme::spaceM;
    const qreal textEnd = width - Theme::spaceS - buttonsWidth - Theme::spaceS;
    // The test uses the width the name would have beside the time column, so wider buttons or a
    // longer time can also tip a row into the stacked form. Exactly 200 still stays side by side.
    const bool stacked = textEnd - column - Theme::spaceM - textLeft < kReceivedTextRoom;

    Scene scene;
    const qreal top = row.first ? 0 : 1;
    if (!row.first)
        scene.box(QRectF(0, 0, width, 1), Theme::border());
    const qreal height = stacked ? kStackedRowHeight : kReceivedRowHeight;
    // The middle of the row below the divider, 32 for a plain first row and 33 for a later one.
    // Badge, buttons and text are all placed from it, so they stay aligned in both heights.
    const qreal centerY = top + height / 2;
    const QRectF badge(Theme::spaceM, centerY - 20, 40, 40);
    scene.box(badge, Theme::brandTint(0.08), QColor(), 10);
    const QString name = receivedFileShownName(task);
    // The folder test comes first because a folder's name may end like a file's, and the ending
    // alone would then choose the wrong icon.
    const IconKind icon =
        task.itemKind == FileTransferItemKind::folder ? IconKind::archive : receivedFileIcon(name);
    scene.icon(badge.adjusted(9, 9, -9, -9), icon, Theme::brand());
    qreal right = width - Theme::spaceS;
    for (const SceneButton &button : buttons) {
        // Accept follows reject in the list, so the gap is taken off before accept is placed and
        // falls between the two buttons.
        if (button.action == ReceivedFilesPanel::accept)
            right -= Theme::spaceS;
        right -= button.size().width();
        scene.button(QPointF(right, centerY - button.size().height() / 2), button);
    }

    qreal y = centerY - 19;
    // The floor of 20 keeps the text width positive on a very narrow panel, where the difference
    // can drop below zero. The stacked form uses this full width; the other branch takes the time
    // column off as well.
    qreal textWidth = std::max<qreal>(textEnd - textLeft, 20);
    if (!stacked) {
        scene.label(QRectF(textEnd - column, centerY - 18, column, 18), time, small,
                    Theme::secondaryText(), Qt::AlignRight | Qt::AlignVCenter);
        scene.label(QRectF(textEnd - column, centerY, column, 18), size, small,
                    Theme::secondaryText(), Qt::AlignRight | Qt::AlignVCenter);
        textWidth = std::max<qreal>(textEnd - column - Theme::spaceM - textLeft, 20);
    } else {
        // Three lines need more height than two, so the text starts 10 higher: at 12 in a stacked
        // first row, whose centre is 41.
        y = centerY - 29;
    }
    QFont titleFont = Theme::font(TextStyle::label);
    titleFont.setUnderline(canOpenReceived(task));
    // Every file of a folder under its own name; the folder it came from
    // stands in the line below.
    y += addLine(scene, QPointF(textLeft, y), textWidth, name, titleFont, Theme::text()) + 2;
    QStringList parts;
    // The group name takes the sender's place only when the task has both a group id and a group
    // name; otherwise the device name stands here.
    parts.append(task.groupId && task.groupName ? *task.groupName : task.deviceName);
    parts.append(receivedFileChannelLabel(task, strings));
    if (task.itemKind == FileTransferItemKind::folder)
        parts.append(strings.folderTransfer());
    // Taken before the status is appended, so it is the index of the status word: 2 for a file, 3
    // for a folder. fittedParts() needs it to know which part to keep whole, so a part inserted
    // earlier must go in above this line.
    const qsizetype status = parts.size();
    parts.append(transferStatusLabel(task.status));
    if (task.relativePath && !task.relativePath->isEmpty())
        parts.append(*task.relativePath);
    // The status word stays whole and the sender comes next: the channel
    // words give way first.
    y += addLine(scene, QPointF(textLeft, y), textWidth,
                 fittedParts(parts, status, u" \u00B7 "_s, small, textWidth), small,
                 Theme::mutedText());
    if (stacked) {
        addLine(scene, QPointF(textLeft, y + 2), textWidth, time + u" \u00B7 "_s + size, small,
                Theme::secondaryText());
    }
    scene.size = QSizeF(width, top + height);
    return scene;
}

} // namespace

QString formatReceivedFileTime(const QDateTime &time, const TransferStrings &strings)
{
    // Month and day are taken after the conversion to local time, so a transfer near midnight
    // shows the day of this device's clock. Every field is padded to two digits: March 5th, 9:07
    // becomes 03, 05 and 09:07. The year is not shown.
    const QDateTime local = time.toLocalTime();
    const QString month = u"%1"_s.arg(local.date().month(), 2, 10, QChar(u'0'));
    const QString day = u"%1"_s.arg(local.date().day(), 2, 10, QChar(u'0'));
    const QString clock = u"%1:%2"_s.arg(local.time().hour(), 2, 10, QChar(u'0'))
                              .arg(local.time().minute(), 2, 10, QChar(u'0'));
    if (strings.language() == TransferLanguage::chinese)
        return month + u"月"_s + day + u"日 "_s + clock;
    return month + u'/' + day + u' ' + clock;
}

IconKind receivedFileIcon(const QString &fileName)
{
    // The endings include their dot, so "mypdf" gets the plain file icon while "my.PDF",
    // lower-cased here, gets the PDF one.
    const QString name = fileName.toLower();
    const auto endsWithAny = [&](std::initializer_list<const char16_t *> endings) {
        for (const char16_t *ending : endings) {
            if (name.endsWith(QString::fromUtf16(ending)))
                return true;
        }
        return false;
    };
    if (endsWithAny({u".png", u".jpg", u".jpeg", u".gif", u".webp", u".bmp"}))
        return IconKind::image;
    if (endsWithAny({u".mp4", u".mov", u".mkv", u".webm"}))
        return IconKind::videocam;
    if (endsWithAny({u".mp3", u".m4a", u".wav", u".aac"}))
        return IconKind::audioFile;
    if (endsWithAny({u".pdf"}))
        return IconKind::pdf;
    if (endsWithAny({u".zip", u".rar", u".7z"}))
        return IconKind::archive;
    return IconKind::file;
}

QString receivedFileShownName(const FileTransferTask &task)
{
    // An absent path becomes an empty string, whose file name is empty too, so the offered name is
    // used. The same happens for a path that ends in a slash.
    const QString saved = QFileInfo(task.localPath.value_or(QString())).fileName();
    return saved.isEmpty() ? task.fileName : saved;
}

QString receivedFileChannelLabel(const FileTransferTask &task, const TransferStrings &strings)
{
    // Checked first, so a task with the nearby scheme is labelled nearby even if its platform is
    // "web".
    if (task.remoteScheme == QString::fromUtf16(offlineNearbyScheme))
        return strings.nearbyChannel();
    if (task.devicePlatform == u"web"_s || task.remoteScheme == u"web"_s)
        return strings.webChannel();
    return strings.lanChannel();
}

QString receivedFileSearchText(const FileTransferTask &task)
{
    // Optional fields that are absent add only an empty part. As the parts are joined by one
    // space, a query can span two neighbours, such as the end of a file name and the start of the
    // device name.
    const QStringList parts{task.fileName,
                            task.relativePath && !task.relativePath->isEmpty() ? *task.relativePath
                                                                               : task.fileName,
                            task.deviceName,
                            task.groupName.value_or(QString()),
                            task.localPath.value_or(QString()),
                            transferStatusLabel(task.status),
                            task.errorMessage.value_or(QString())};
    return parts.join(u' ').toLower();
}

QList<FileTransferTask> filterReceivedFiles(const QList<FileTransferTask> &files,
                                            const QString &query)
{
    // Only the ends are trimmed; spaces inside the query must match as typed. A query of blanks
    // returns the whole list. Matches keep the order of the input, so the panel need not sort
    // again after a search, and "port" also finds "report".
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return files;
    QList<FileTransferTask> matches;
    for (const FileTransferTask &task : files) {
        if (receivedFileSearchText(task).contains(needle))
            matches.append(task);
    }
    return matches;
}

// Builds the fixed widgets without any wording that depends on the language; apply() fills that
// in. The row builder reads strings() when it runs, so it follows later language changes.
ReceivedFilesPanel::ReceivedFilesPanel(QWidget *parent,
                                       std::shared_ptr<LocalFileActions> fileActions)
    : QWidget(parent),
      _fileActions(fileActions ? std::move(fileActions) : LocalFileActions::platform()),
      _title(new QLabel(this)), _count(new QLabel(this)), _search(new QLineEdit(this)),
      _emptyBox(new QWidget(this)), _emptyIcon(new QLabel), _emptyText(new QLabel),
      _model(new ReceivedFileModel(this)), _list(new SceneListView(this)),
      _delegate(new KeyedSceneDelegate<ReceivedFileRow>(
          _list, _model, [this](const ReceivedFileRow &row, int width) {
              return buildReceivedRow(row, width, strings());
          }))
{
    // The style sheet below selects by this name, so the two must stay equal. Naming the panel
    // keeps its border off the child widgets, and WA_StyledBackground is needed for a QWidget
    // subclass to paint a style sheet background.
    setObjectName(u"receivedFilesPanel"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#receivedFilesPanel { background: %1; border: 1px solid %2;"
                  " border-radius: 12px; }"_s.arg(Theme::surface().name(), Theme::border().name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    column->setSpacing(Theme::spaceM);
    auto *header = new QHBoxLayout;
    header->setSpacing(Theme::spaceS);
    auto *icon = new QLabel(this);
    icon->setPixmap(makeIcon(IconKind::folder, Theme::brand(), 20).pixmap(20, 20));
    header->addWidget(icon);
    _title->setFont(Theme::font(TextStyle::title));
    header->addWidget(_title, 1);
    _count->setFont(Theme::font(TextStyle::small));
    _count->setStyleSheet(u"color: %1;"_s.arg(Theme::mutedText().name()));
    header->addWidget(_count);
    column->addLayout(header);

    _search->setObjectName(u"received-files-search"_s);
    _search->setStyleSheet(textFieldStyle(u"QLineEdit", 8));
    _search->addAction(makeIcon(IconKind::search, Theme::mutedText(), 18),
                       QLineEdit::LeadingPosition);
    _clear = _search->addAction(makeIcon(IconKind::close, Theme::mutedText(), 18),
                                QLineEdit::TrailingPosition);
    _clear->setToolTip(u"Delete"_s);
    _clear->setVisible(false);
    // Clearing emits textChanged when there was text, so the handler below hides the button and
    // restores the full list; no further call is needed.
    connect(_clear, &QAction::triggered, _search, &QLineEdit::clear);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _clear->setVisible(!text.isEmpty());
        refilter();
    });
    column->addWidget(_search);

    _emptyBox->setObjectName(u"receivedFilesEmpty"_s);
    _emptyBox->setAttribute(Qt::WA_StyledBackground);
    _emptyBox->setStyleSheet(
        u"#receivedFilesEmpty { background: %1; border: 1px solid %2;"
        " border-radius: 12px; }"_s.arg(Theme::mutedSurface().name(), Theme::border().name()));
    auto *emptyColumn = new QVBoxLayout(_emptyBox);
    emptyColumn->setContentsMargins(Theme::spaceL, Theme::spaceXl, Theme::spaceL, Theme::spaceXl);
    _emptyIcon->setAlignment(Qt::AlignCenter);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setWordWrap(true);
    _emptyText->setStyleSheet(u"color: %1;"_s.arg(Theme::mutedText().name()));
    // The icon and text labels were created without a parent; adding them to this layout gives
    // them to the empty box.
    emptyColumn->addWidget(_emptyIcon);
    emptyColumn->addWidget(_emptyText);

    _list->setModel(_model);
    _list->setSceneDelegate(_delegate);
    _list->setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &SceneListView::actionTriggered, this, &ReceivedFilesPanel::onAction);

    auto *bodyHost = new QWidget(this);
    _body = new QStackedLayout(bodyHost);
    // The first widget added is the current one, so the list shows until the first refilter()
    // chooses between the two.
    _body->addWidget(_list);
    _body->addWidget(_emptyBox);
    column->addWidget(bodyHost, 1);
}

// The list goes first: its delegate builds rows from this panel's members,
// which are gone by the time the base class deletes the children.
ReceivedFilesPanel::~ReceivedFilesPanel()
{
    delete _list;
}

void ReceivedFilesPanel::apply(const Model &model)
{
    // The first call counts as a language change. Without _applied, a first model with no files
    // and default settings would equal the initial members, and the title, the placeholder and the
    // empty text would never be set.
    const bool languageChanged = !_applied || model.language != _language;
    const bool changed = languageChanged || model.fill != _fill ||
                         model.offersDecisions != _offersDecisions || model.files != _files;
    _applied = true;
    _language = model.language;
    _fill = model.fill;
    _offersDecisions = model.offersDecisions;
    // The new language must be stored before this block, because strings() reads it. A row's
    // sameAs() does not look at the language, so unchanged tasks would not reveal that their text
    // is outdated; the built scenes are dropped and the rows marked instead.
    if (languageChanged) {
        _title->setText(strings().receivedFiles());
        _search->setPlaceholderText(strings().searchReceivedFiles());
        _delegate->clear();
        _model->touchAll();
    }
    if (!changed)
        return;
    _files = model.files;
    // Stable, so tasks with the same time keep the order they were given in.
    std::stable_sort(_files.begin(), _files.end(),
                     [](const FileTransferTask &a, const FileTransferTask &b) {
                         return a.createdAt > b.createdAt;
                     });
    _list->setVerticalScrollBarPolicy(_fill ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Counts all received files, not the ones the search leaves.
    _count->setText(strings().receivedFilesCount(_files.size()));
    refilter();
}

void ReceivedFilesPanel::refilter()
{
    const QList<FileTransferTask> shown = filterReceivedFiles(_files, _search->text());
    QList<ReceivedFileRow> rows;
    rows.reserve(shown.size());
    // rows.isEmpty() is read before the append, so it is true for the top row alone. It is worked
    // out again for each search, so the first match has no divider even if it stood lower in the
    // full list.
    for (const FileTransferTask &task : shown)
        rows.append(ReceivedFileRow{task, rows.isEmpty(), _offersDecisions, 0});
    _model->setRows(std::move(rows));
    const bool empty = shown.isEmpty();
    if (empty) {
        const bool searching = !_search->text().trimmed().isEmpty();
        _emptyIcon->setPixmap(
            makeIcon(searching ? IconKind::searchOff : IconKind::folderOpen, Theme::mutedText(), 32)
                .pixmap(32, 32));
        _emptyText->setText(searching ? strings().noReceivedFilesMatch()
                                      : strings().noReceivedFilesYet());
    }
    _body->setCurrentWidget(empty ? static_cast<QWidget *>(_emptyBox) : _list);
    updateFitHeight();
}

// Must run after the model has its new rows, since it measures them. It sizes the host of the
// stacked layout, not the list, so the list and the empty box share one height rule.
void ReceivedFilesPanel::updateFitHeight()
{
    QWidget *host = _body->parentWidget();
    if (_fill) {
        // Undoes the fixed height of the other mode, which sets both the minimum and the maximum;
        // leaving either would keep the list from following the panel.
        host->setMinimumHeight(0);
        host->setMaximumHeight(QWIDGETSIZE_MAX);
        host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return;
    }
    const int rows = _model->rowCount();
    int height = _list->rowsHeight(_list->rowWidth());
    // With no rows the list has no useful height, so the empty box's own size hint decides.
    if (rows == 0)
        height = _emptyBox->sizeHint().height();
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    host->setFixedHeight(height);
}

void ReceivedFilesPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Fixing the host's height can resize the panel in turn. Reacting to the width alone keeps
    // that from starting another measurement.
    if (event->size().width() != event->oldSize().width())
        updateFitHeight();
}

bool ReceivedFilesPanel::showsEmptyState() const
{
    return _body->currentWidget() == _emptyBox;
}

// The row counts within the filtered list, and the width is the one the fitted height is measured
// with.
std::shared_ptr<const Scene> ReceivedFilesPanel::sceneOf(int row) const
{
    return _delegate->scene(_model->index(row), _list->rowWidth());
}

void ReceivedFilesPanel::triggerAction(int row, int action)
{
    onAction(_model->index(row), action);
}

// Serves both the list's signal and triggerAction(). An index that is invalid or past the current
// rows is ignored.
void ReceivedFilesPanel::onAction(const QModelIndex &index, int action)
{
    if (!index.isValid() || index.row() >= _model->rowCount())
        return;
    const FileTransferTask &task = _model->rowAt(index.row()).task;
    if (action == accept || action == reject) {
        const auto &decide = action == accept ? _callbacks.onAccept : _callbacks.onReject;
        // The status is checked here too, so the callback runs only for a task that still awaits a
        // decision, whichever way the action came in. A callback that was not set makes the action
        // do nothing.
        if (decide && task.status == FileTransferStatus::awaitingDecision)
            decide(task.id);
        return;
    }
    const QString path = task.localPath.value_or(QString());
    if (action == openFile)
        spawn(openLocalFile(this, path, strings(), _fileActions), u"open received file"_s);
    else if (action == showInFolder)
        spawn(openContainingFolder(this, path, strings(), _fileActions), u"show received file"_s);
}

} // namespace vantrel
