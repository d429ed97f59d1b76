// The dashboard's title bar. Wide: the logo, "Vantrel", the retry-network
// button and the service status chip. Narrow (nothing open): the logo, the
// centred home title with its status line, retry network and settings.
#pragma once

#include "presentation/kit/scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <functional>

namespace vantrel {

class DashboardTitleBar : public SceneWidget
{
    Q_OBJECT

public:
    enum Action
    {
        retryNetwork = 1,
        showSettings,
    };

    struct Model
    {
        bool wide = true;
        bool isStarted = false;
        bool isStarting = false;
        TransferLanguage language = TransferLanguage::english;
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void()> onRefresh;
        std::function<void()> onShowSettings;
    };

    explicit DashboardTitleBar(QWidget *parent = nullptr);
    void apply(const Model &model, Callbacks callbacks);
    const Model &model() const { return _model; }

protected:
    Scene buildScene(int width) const override;

private:
    Model _model;
    Callbacks _callbacks;
    bool _applied = false;
};

} // namespace vantrel
