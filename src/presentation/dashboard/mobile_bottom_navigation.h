// The narrow layout's bottom navigation: chats (with the unread dot), files
// and me, in the order of MobileTab.
#pragma once

#include "presentation/kit/scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <functional>

namespace vantrel {

enum class MobileTab
{
    conversations,
    files,
    me,
};

class MobileBottomNavigation : public SceneWidget
{
    Q_OBJECT

public:
    struct Model
    {
        MobileTab tab = MobileTab::conversations;
        bool hasUnreadMessages = false;
        TransferLanguage language = TransferLanguage::english;
        bool operator==(const Model &) const = default;
    };

    explicit MobileBottomNavigation(QWidget *parent = nullptr);
    void apply(const Model &model, std::function<void(MobileTab)> onTabChanged);

    // Action of a destination: its tab's position plus one.
    static int actionOf(MobileTab tab) { return int(tab) + 1; }

protected:
    Scene buildScene(int width) const override;

private:
    Model _model;
    std::function<void(MobileTab)> _onTabChanged;
    bool _applied = false;
};

} // namespace vantrel
