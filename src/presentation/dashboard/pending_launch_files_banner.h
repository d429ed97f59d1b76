// The strip above the composer while files the application was opened with
// wait for a destination: how many, the first names, a hint without a
// recipient, and clear, options, send to several devices, share link and send.
#pragma once

#include "presentation/dashboard/fitted_scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <functional>

namespace vantrel {

class PendingLaunchFilesBanner : public FittedSceneWidget
{
    Q_OBJECT

public:
    enum Action
    {
        clear = 1,
        showOptions,
        sendToMultipleDevices,
        createShareLink,
        send,
    };

    struct Model
    {
        QStringList files;
        TransferLanguage language = TransferLanguage::english;
        bool hasRecipient = false;
        bool canSend = false;
        bool canSendToMultipleDevices = false;
        bool canCreateShareLink = false;
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void()> onClear;
        std::function<void()> onShowOptions;
        std::function<void()> onSendToMultipleDevices;
        std::function<void()> onCreateShareLink;
        std::function<void()> onSend;
    };

    explicit PendingLaunchFilesBanner(QWidget *parent = nullptr);
    void apply(const Model &model, Callbacks callbacks);
    const Model &model() const { return _model; }

    // The first three names, then ", " and "N more".
    static QString namesLine(const QStringList &files, const TransferStrings &strings);

protected:
    Scene buildScene(int width) const override;

private:
    Model _model;
    Callbacks _callbacks;
    bool _applied = false;
};

} // namespace vantrel
