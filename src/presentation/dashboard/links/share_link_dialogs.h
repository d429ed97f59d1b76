// The two choices made before a browser download or share link is created:
// what a browser download offers (files, images or a folder), and whether a
// share link asks for a generated password.
#pragma once

#include "presentation/texts/transfer_language.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QToolButton;
class QWidget;

namespace vantrel {

enum class WebDownloadSource
{
    files,
    images,
    folder,
};

// Three rows, each closing the dialog with its source.
class WebDownloadSourceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WebDownloadSourceDialog(TransferLanguage language, QWidget *parent = nullptr);
    std::optional<WebDownloadSource> choice() const { return _choice; }
    void choose(WebDownloadSource source);

private:
    std::optional<WebDownloadSource> _choice;
};

// The share link's options: a password switch and the generated password,
// which a refresh button draws anew.
class ShareLinkOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    ShareLinkOptionsDialog(TransferLanguage language, bool requirePassword,
                           std::function<QString()> newPassword, QWidget *parent = nullptr);

    bool requiresPassword() const;
    void setRequiresPassword(bool on);
    QString password() const { return _password; }
    void refreshPassword();
    // The password to create the link with: empty when switched off.
    QString chosenPassword() const { return requiresPassword() ? _password : QString(); }

private:
    void showPassword();

    std::function<QString()> _newPassword;
    QString _password;
    QCheckBox *_switch = nullptr;
    QWidget *_passwordPanel = nullptr;
    QLabel *_passwordText = nullptr;
};

} // namespace vantrel
