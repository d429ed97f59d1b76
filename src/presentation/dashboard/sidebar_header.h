// The wide sidebar's header: "Devices" and the received-files button with
// its count badge.
#pragma once

#include "presentation/kit/scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <functional>

namespace vantrel {

class SidebarHeader : public SceneWidget
{
    Q_OBJECT

public:
    static constexpr int showReceivedFiles = 1;

    explicit SidebarHeader(QWidget *parent = nullptr);
    void apply(TransferLanguage language, qint64 receivedFileCount,
               std::function<void()> onShowReceivedFiles);

protected:
    Scene buildScene(int width) const override;

private:
    TransferLanguage _language = TransferLanguage::english;
    qint64 _count = 0;
    std::function<void()> _onShowReceivedFiles;
    bool _applied = false;
};

} // namespace vantrel
