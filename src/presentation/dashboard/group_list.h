// The card of group conversations: a header with the nearby-pairing and
// create-group actions (each left out without its callback), then one tile
// per group with its member count and the selected, unread or open mark.
#pragma once

#include "domain/core/group_conversation.h"
#include "presentation/dashboard/fitted_scene_widget.h"
#include "presentation/texts/transfer_strings.h"

#include <QSet>
#include <functional>

namespace vantrel {

class GroupList : public FittedSceneWidget
{
    Q_OBJECT

public:
    enum Action
    {
        faceToFaceGroup = 1,
        createGroup = 2,
        // The tile of the n-th group is selectGroupBase + n.
        selectGroupBase = 100,
    };

    struct Model
    {
        QList<GroupConversation> groups;
        std::optional<QString> selectedGroupId;
        QSet<QString> unreadGroupIds;
        TransferLanguage language = TransferLanguage::english;
        bool operator==(const Model &) const = default;
    };

    struct Callbacks
    {
        std::function<void(const GroupConversation &group)> onSelectGroup;
        std::function<void()> onCreateGroup;
        std::function<void()> onFaceToFaceGroup;
    };

    explicit GroupList(QWidget *parent = nullptr);
    void apply(const Model &model, Callbacks callbacks);
    const Model &model() const { return _model; }

protected:
    Scene buildScene(int width) const override;

private:
    Model _model;
    Callbacks _callbacks;
};

} // namespace vantrel
