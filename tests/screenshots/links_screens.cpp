// Connection invites, browser links, the share link and its options, and the
// manual connection panel, each in a window-sized backdrop so that the QR
// code takes the size it takes in the application.
#include "domain/connection/connection_payload.h"
#include "domain/core/device_identity.h"
#include "presentation/dashboard/links/connection_qr_dialog.h"
#include "presentation/dashboard/links/link_rules.h"
#include "presentation/dashboard/links/manual_connection_panel.h"
#include "presentation/dashboard/links/share_link_dialogs.h"
#include "presentation/kit/theme.h"
#include "presentation/texts/transfer_strings.h"
#include "screenshot_registry.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Builds the invite, browser link, share link and manual connection screens over a backdrop that
// has its size before the dialog is made. The functions returning Options fill in texts and sample
// links, and qrDialog() takes one of them, creates the dialog and hands it to embed(), which turns
// it into a child in the middle of the backdrop. The copy callbacks do nothing, so the clipboard
// stays untouched. The manual panel appears once as a card and once inside a plain dialog. This
// address is the one the invite shows and also encodes.
const QString kEndpoint = u"192.168.1.12:52431"_s;

// A grey window of the screenshot's size.
QWidget *backdrop(const ScreenshotContext &context, int height)
{
    auto *window = new QWidget;
    window->setObjectName(u"linksBackdrop"_s);
    window->setAttribute(Qt::WA_StyledBackground);
    window->setStyleSheet(u"#linksBackdrop { background: #8A9099; }"_s);
    // main.cpp sets the final size only after the builder returns, so a dialog that measures its
    // parent while being built needs the size here.
    window->resize(context.width, height);
    return window;
}

// Shows `dialog` in the middle of the window, as the window would show it.
QWidget *embed(QWidget *window, QDialog *dialog)
{
    // Setting the parent changes nothing for a dialog already created with this window, as in
    // qrDialog(). Clearing the window flags on the next line is what makes it an ordinary child in
    // both cases.
    dialog->setParent(window);
    dialog->setWindowFlags(Qt::Widget);
    // Lets a QDialog subclass paint the background that the style sheet gives it.
    dialog->setAttribute(Qt::WA_StyledBackground);
    // Added after the dialog's own style sheet, so its other rules stay and this one wins where
    // both are equally specific.
    dialog->setStyleSheet(dialog->styleSheet() +
                          u" QDialog { background: white; border-radius: 16px; }"_s);
    // The window must not have a layout yet. It also owns the dialog from here on, so deleting the
    // window deletes both.
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(dialog, 0, Qt::AlignCenter);
    return window;
}

// The identity is made once, so all invites of a run come from the same device. The expiry is
// counted anew at each call, 900 seconds or 15 minutes ahead.
QString sampleInvite()
{
    static const DeviceIdentity identity = DeviceIdentity::create(u"screenshots"_s);
    return ConnectionPayload::encodeLocalOffer(kEndpoint, identity, identity.instanceId,
                                               QDateTime::currentDateTimeUtc().addSecs(900));
}

ConnectionQrDialog::Options inviteOptions(const TransferStrings &t)
{
    ConnectionQrDialog::Options options;
    options.title = t.connectionQrTitle();
    options.endpointText = kEndpoint;
    options.initialData = sampleInvite();
    options.linkLabel = t.connectionLink();
    options.copyLinkLabel = t.copyConnectionLink();
    options.copyAddressLabel = t.copyAddress();
    options.closeLabel = t.close();
    options.hint = t.connectionQrHint();
    options.refreshLabel = t.refreshGroupInvite();
    // Refreshing encodes a new invite for the same device, with a later expiry.
    options.onRefresh = []() -> QCoro::Task<QString> { co_return sampleInvite(); };
    // The strings are captured by value because qrDialog() passes a temporary that is gone by the
    // time the dialog may ask for this label.
    options.expiryLabelBuilder = [t](const QDateTime &expiry) {
        return t.connectionInviteExpiresAt(formatInviteExpiry(expiry));
    };
    options.onCopyLink = [](QWidget *, const QString &) {};
    options.onCopyAddress = [](QWidget *) {};
    return options;
}

// Only the upload link is adapted to the interface language; the download link is used as it
// stands. The link serves as both text and data, so the two agree, and there is only one copy
// action.
ConnectionQrDialog::Options browserOptions(const TransferStrings &t, bool upload)
{
    const QString link =
        upload ? webLinkForLanguage(u"http://192.168.1.12:52431/web?token=k3v9Qx2mPz7LwR4t"_s,
                                    t.language())
               : u"http://192.168.1.12:52431/web/download?token=H8f2Lq9ZxT4rVn6c"_s;
    ConnectionQrDialog::Options options;
    options.title = upload ? t.webQrTitle() : t.webDownloadQrTitle();
    options.endpointText = link;
    options.initialData = link;
    options.copyAddressLabel = t.copyWebLink();
    options.closeLabel = t.close();
    options.hint = upload ? t.webQrLimitHint() : t.webDownloadLimitHint();
    options.onCopyAddress = [](QWidget *) {};
    return options;
}

ConnectionQrDialog::Options shareOptions(const TransferStrings &t)
{
    const QString link = u"http://192.168.1.12:52431/web/download?token=Zp4Wc8Ke2Rm7Qs1Y"_s;
    const QString password = u"K7QX3MPA"_s;
    ConnectionQrDialog::Options options;
    options.title = t.fileShareLink();
    options.endpointText = link;
    options.initialData = link;
    options.closeLabel = t.close();
    options.copyLinkLabel = t.copyLinkAndPassword();
    options.copyAddressLabel = t.copyShareLink();
    // The password goes on the first line of the hint and the limit on the second; the link itself
    // does not contain it.
    options.hint = t.labelled(t.passwordLabel(), password) + u'\n' + t.webDownloadLimitHint();
    options.onCopyLink = [](QWidget *, const QString &) {};
    options.onCopyAddress = [](QWidget *) {};
    return options;
}

// Takes a plain function pointer, so a lambda passed here must not capture anything. The window is
// created first because the dialog needs it as its parent during construction.
QWidget *qrDialog(const ScreenshotContext &c, int height,
                  ConnectionQrDialog::Options (*options)(const TransferStrings &))
{
    QWidget *window = backdrop(c, height);
    return embed(window, new ConnectionQrDialog(options(TransferStrings(c.language)), window));
}

ManualConnectionPanel *manualPanelWithError(const ScreenshotContext &c, bool asCard)
{
    const TransferStrings t(c.language);
    // Created without a parent; each caller puts it into a layout, which hands it over to the
    // surrounding widget.
    auto *panel = new ManualConnectionPanel;
    // The dialog's panel closes; the narrow card does not.
    panel->setCallbacks({[] {}, [] {}, [] {}, {}, {}, asCard ? std::function<void()>() : [] {}});
    ManualConnectionPanel::Model model;
    // An address without a port, unlike the endpoint above. The error is set directly in the model
    // and does not come from checking this text.
    model.text = u"192.168.1.40"_s;
    model.error = t.invalidEndpoint();
    model.language = c.language;
    model.asCard = asCard;
    panel->apply(model);
    return panel;
}

// Does not use embed(), since the card is no dialog. It fills the width of a window in the theme's
// background colour, less a margin of 12 on each side.
QWidget *manualCard(const ScreenshotContext &c)
{
    ManualConnectionPanel *panel = manualPanelWithError(c, true);
    auto *window = new QWidget;
    window->setObjectName(u"linksBackdrop"_s);
    window->setAttribute(Qt::WA_StyledBackground);
    window->setStyleSheet(u"#linksBackdrop { background: %1; }"_s.arg(Theme::background().name()));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(panel);
    // Takes up the spare height, so the card stays at the top instead of being stretched.
    layout->addStretch();
    return window;
}

QList<ScreenshotCase> linksCases()
{
    // Nothing here loads later, so the test is always true and main.cpp waits only its minimum
    // settling time.
    const auto ready = [](QWidget *) { return true; };
    return {
        {u"links-connection-invite"_s,
         {1180, 420},
         1000,
         [](const ScreenshotContext &c) {
             // The dialog is built against a window 1000 high at width 1180 and 860 high at width
             // 420; main.cpp then resizes either to the case's height of 1000.
             return qrDialog(c, c.width > 800 ? 1000 : 860, inviteOptions);
         },
         ready},
        {u"links-browser-upload"_s,
         {800},
         700,
         [](const ScreenshotContext &c) {
             // The lambda fixes the second argument of browserOptions(), which gives it the
             // signature qrDialog() expects.
             return qrDialog(c, 700,
                             [](const TransferStrings &t) { return browserOptions(t, true); });
         },
         ready},
        {u"links-browser-download"_s,
         {800},
         700,
         [](const ScreenshotContext &c) {
             return qrDialog(c, 700,
                             [](const TransferStrings &t) { return browserOptions(t, false); });
         },
         ready},
        {u"links-file-share-link"_s,
         {1180},
         1000,
         [](const ScreenshotContext &c) { return qrDialog(c, 1000, shareOptions); },
         ready},
        {u"links-share-options"_s,
         {800},
         420,
         [](const ScreenshotContext &c) {
             // Built without a parent and given the backdrop by embed(). The password comes from
             // the generator, so the picture can differ from run to run.
             auto *dialog = new ShareLinkOptionsDialog(c.language, true,
                                                       [] { return newShareLinkPassword(); });
             return embed(backdrop(c, 420), dialog);
         },
         ready},
        {u"links-download-source"_s,
         {600},
         360,
         [](const ScreenshotContext &c) {
             return embed(backdrop(c, 360), new WebDownloadSourceDialog(c.language));
         },
         ready},
        {u"links-manual-card-error"_s,
         {420},
         330,
         [](const ScreenshotContext &c) { return manualCard(c); },
         ready},
        {u"links-manual-dialog"_s,
         {1280, 420},
         400,
         [](const ScreenshotContext &c) {
             QWidget *window = backdrop(c, 400);
             // A bare dialog supplies the frame, because the panel is a plain widget and embed()
             // accepts only dialogs.
             auto *dialog = new QDialog;
             dialog->setFixedWidth(440);
             auto *layout = new QVBoxLayout(dialog);
             layout->setContentsMargins(24, 20, 24, 20);
             ManualConnectionPanel *panel = manualPanelWithError(c, false);
             layout->addWidget(panel);
             // Embedding comes before the focus call, so the field is already in its final window
             // when it receives the focus.
             QWidget *shown = embed(window, dialog);
             // As the dashboard opens it: typing goes to the field.
             panel->field()->setFocus();
             return shown;
         },
         ready},
    };
}

VANTREL_SCREENSHOTS(linksCases);

} // namespace

} // namespace vantrel::screenshots
