// The wide layout's navigation rail: the logo, nine buttons (conversations,
// received files, manual connection, game centre, the four connection links,
// settings) and the service's status dot. A button whose callback is absent
// is left out.
#pragma once

#include "presentation/kit/scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <functional>

namespace vantrel {

enum class DesktopSection
{
    conversations,
    receivedFiles,
};

class WorkspaceRail : public SceneWidget
{
    Q_OBJECT

public:
    enum Action
    {
        showConversations = 1,
        showReceivedFiles,
        showManualConnection,
        gameEntry,
        copyConnectionLink,
        showQr,
        showWebQr,
        showWebDownloadQr,
        showSettings,
    };

    struct Model
    {
        bool isStarted = false;
        bool isStarting = false;
        DesktopSection section = DesktopSection::conversations;
        qint64 receivedFileCount = 0;
        bool hasUnreadMessages = false;
        TransferLanguage language = TransferLanguage::english;
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void()> onShowConversations;
        std::function<void()> onShowReceivedFiles;
        std::function<void()> onShowManualConnection;
        std::function<void()> onGameEntry;
        std::function<void()> onCopyConnectionLink;
        std::function<void()> onShowQr;
        std::function<void()> onShowWebQr;
        std::function<void()> onShowWebDownloadQr;
        std::function<void()> onShowSettings;
    };

    static constexpr int kWidth = 64;

    explicit WorkspaceRail(QWidget *parent = nullptr);
    void apply(const Model &model, Callbacks callbacks);
    const Model &model() const { return _model; }

protected:
    Scene buildScene(int width) const override;

private:
    const std::function<void()> &callbackFor(int action) const;

    Model _model;
    Callbacks _callbacks;
    bool _applied = false;
};

} // namespace vantrel
