// A QR code with the link it encodes, for connection invites, browser upload
// and download links and file share links. The code is sized from the
// window; an invite can be refreshed in place, and a link that carries an
// expiry shows it. Copying and refreshing are the caller's operations.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vantrel {

class QrCodeView;

class ConnectionQrDialog : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        QString title;
        // Shown selectable under the code (an address or a link).
        QString endpointText;
        QString initialData;
        // Caption of a panel that repeats the encoded text; no panel without it.
        std::optional<QString> linkLabel;
        // The main copy button's label; the address copy label when absent.
        std::optional<QString> copyLinkLabel;
        QString copyAddressLabel;
        QString closeLabel;
        QString hint;
        std::optional<QString> refreshLabel;
        // A notice after a successful refresh; none when absent.
        std::optional<QString> refreshedMessage;
        // New text to encode; no refresh button without it.
        std::function<QCoro::Task<QString>()> onRefresh;
        // The expiry line's text; no expiry line without it.
        std::function<QString(const QDateTime &expiry)> expiryLabelBuilder;
        // The main copy button, given the dialog and the text encoded now.
        std::function<void(QWidget *dialog, const QString &data)> onCopyLink;
        std::function<void(QWidget *dialog)> onCopyAddress;
    };

    explicit ConnectionQrDialog(Options options, QWidget *parent = nullptr);

    // The code's side for a window: the shortest side less 96, at least 180
    // and at most the window height less 560 (with a main copy button) or
    // less 360, that bound itself kept within 180..420.
    static int qrSide(const QSize &window, bool hasMainCopy);

    QString qrData() const { return _qrData; }
    bool isRefreshing() const { return _isRefreshing; }
    // Replaces the code with the refresh callback's text; one refresh at a
    // time. A failure leaves the code as it was and is passed on.
    QCoro::Task<void> refreshInvite();

    QrCodeView *qrView() const { return _qr; }
    QLabel *expiryLabel() const { return _expiry; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showData();
    void applyRefreshing();
    void fitToWindow();
    // Two buttons a row while each label fits half the width, else one a row.
    void arrangeActions(int width);
    QSize windowSize() const;

    Options _options;
    QString _qrData;
    bool _isRefreshing = false;
    QWidget *_content = nullptr;
    QrCodeView *_qr = nullptr;
    QPlainTextEdit *_linkValue = nullptr;
    QWidget *_expiryRow = nullptr;
    QLabel *_expiry = nullptr;
    QPushButton *_refresh = nullptr;
    QGridLayout *_actions = nullptr;
    // The buttons by row as they pair up when there is room.
    QList<QList<QPushButton *>> _actionRows;
};

} // namespace vantrel
