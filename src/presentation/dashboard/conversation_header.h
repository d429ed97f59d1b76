// The header of the open conversation: avatar, title and route or member
// count, the call buttons, the block toggle, the file history with its count,
// delete history and the group members. The wide form is one row of buttons;
// the narrow form has a back button and keeps block, members and delete in a
// "more actions" menu. With nothing open it asks to choose a recipient.
#pragma once

#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/kit/scene_widget.h"

#include <QPointer>
#include <functional>

class QMenu;

namespace vantrel {

class ConversationHeader : public SceneWidget
{
    Q_OBJECT

public:
    enum class Form
    {
        wide,
        narrow,
    };

    enum Action
    {
        voiceCall = 1,
        videoCall,
        toggleBlock,
        showFileHistory,
        clearHistory,
        showGroupMembers,
        back,
        moreActions,
    };

    struct Model
    {
        ConversationSelection selection;
        TransferLanguage language = TransferLanguage::english;
        qint64 transferCount = 0;
        bool isBlocked = false;
        // The open device is no longer listed: its conversation stays open.
        bool isOffline = false;
        bool operator==(const Model &other) const
        {
            return selection.device == other.selection.device &&
                   selection.group == other.selection.group && language == other.language &&
                   transferCount == other.transferCount && isBlocked == other.isBlocked &&
                   isOffline == other.isOffline;
        }
    };

    struct Callbacks
    {
        std::function<void()> onVoiceCall;
        std::function<void()> onVideoCall;
        std::function<void()> onToggleBlock;
        std::function<void()> onShowFileHistory;
        std::function<void()> onClearHistory;
        std::function<void()> onShowGroupMembers;
        std::function<void()> onBack;
    };

    explicit ConversationHeader(Form form, QWidget *parent = nullptr);
    void apply(const Model &model, Callbacks callbacks);
    Form form() const { return _form; }

    // The narrow form's menu as it would open now: entries carry their
    // action as data ("toggleBlock", "groupMembers", "deleteChatHistory").
    QMenu *moreMenu();

protected:
    Scene buildScene(int width) const override;

private:
    void onAction(int action);
    // The title, subtitle and avatar of the current selection.
    void addIdentity(Scene &scene, qreal left, qreal right, qreal top, qreal height,
                     qreal avatarSide) const;

    Form _form;
    Model _model;
    Callbacks _callbacks;
    bool _applied = false;
    QPointer<QMenu> _menu;
};

} // namespace vantrel
