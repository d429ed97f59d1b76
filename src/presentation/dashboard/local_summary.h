// The local device card: avatar with the service dot, the name with its
// "This device" tag, platform and address, the service status with the link
// actions of the narrow layout, and the last network warning with a retry.
#pragma once

#include "presentation/dashboard/fitted_scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <QPixmap>
#include <functional>
#include <optional>

namespace vantrel {

class LocalSummary : public FittedSceneWidget
{
    Q_OBJECT

public:
    enum Action
    {
        copyConnectionLink = 1,
        showQr,
        showWebQr,
        showWebDownloadQr,
        retryNetwork,
    };

    struct Model
    {
        QString deviceName;
        std::optional<QString> platform;
        std::optional<QString> localEndpoint;
        std::optional<QString> statusText;
        std::optional<QString> networkWarning;
        bool isStarted = false;
        bool isStarting = false;
        std::optional<QString> avatarImagePath;
        QString avatarEmoji;
        TransferLanguage language = TransferLanguage::english;
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void()> onRefresh;
        std::function<void()> onCopyConnectionLink;
        std::function<void()> onShowQr;
        std::function<void()> onShowWebQr;
        std::function<void()> onShowWebDownloadQr;
    };

    explicit LocalSummary(QWidget *parent = nullptr);
    void apply(const Model &model, Callbacks callbacks);
    const Model &model() const { return _model; }

    // "Android", "iOS", "macOS", "Windows", "Linux", else "Device".
    static QString platformLabel(const std::optional<QString> &platform);
    // What the card says of the service while it has no address, in words
    // of the catalogue: the controller's status is its own English sentence
    // (a failure's detail is in the log).
    static QString serviceStatusLine(const Model &model, const TransferStrings &strings);

protected:
    Scene buildScene(int width) const override;

private:
    bool hasLinkActions() const;

    Model _model;
    Callbacks _callbacks;
    bool _applied = false;
    QPixmap _avatar;
    QString _avatarPath;
};

} // namespace vantrel
