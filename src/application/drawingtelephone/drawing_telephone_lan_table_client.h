// This device in a Drawing Telephone room hosted elsewhere: the shared table
// client (the join sent again until answered, presence, the host watch, the
// leave) over the room's client binding. It holds what the host lets this
// device see: its own open turn with its clue, the whole game at the reveal,
// and who is away. A table whose host closed it or went quiet is dropped.
// Going, it leaves the room: the host deals the round on without it.
#pragma once

#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "application/drawingtelephone/drawing_telephone_table_news.h"
#include "application/drawingtelephone/drawing_telephone_viewer_snapshot.h"
#include "application/gamehub/lan_table_client.h"

#include <optional>
#include <tuple>

namespace vantrel {

class DrawingTelephoneLanTableClient : public LanTableClient
{
    Q_OBJECT

public:
    // Join requests are numbered from firstJoinNumber under `joinInstance`
    // (see the binding).
    DrawingTelephoneLanTableClient(LanGameLink &link, QString localDeviceId, QString localName,
                                   QString joinInstance, qint64 firstJoinNumber,
                                   QObject *parent = nullptr, Options options = {});
    ~DrawingTelephoneLanTableClient() override;

    void join(const DrawingTelephoneLanRoomAnnouncement &announcement);
    // Tells the host and drops the room.
    void leave();
    void submit(const DrawingTelephoneViewerAssignment &assignment, const QString &payload);
    void requestNewRound();
    // Shows a refusal found on this device before anything was sent.
    void showError(const DrawingTelephoneError &error);

    const DrawingTelephoneLanClientBinding &binding() const { return _binding; }
    const std::optional<DrawingTelephoneLanRoomAnnouncement> &shownRoom() const
    {
        return _shownRoom;
    }
    bool joined() const { return _seated; }
    bool awaitingHost() const { return _awaitingHost; }
    // The finished game, at the reveal.
    const std::optional<DrawingTelephoneGame> &game() const { return _game; }
    // The round before the reveal, as cut for this device.
    const std::optional<DrawingTelephoneViewerSnapshot> &viewerSnapshot() const
    {
        return _viewerSnapshot;
    }
    // The players the host has found away, as its last frame said.
    const QStringList &awayPlayerIds() const { return _away; }
    const std::optional<DrawingTelephoneNotice> &notice() const { return _notice; }
    const std::optional<DrawingTelephoneError> &error() const { return _error; }

Q_SIGNALS:
    // The prompt, guess and sketch inputs are to be emptied.
    void turnInputsCleared();

protected:
    bool takeTrusted(const LanGameFrame &envelope) override;
    std::optional<QString> activeHostDeviceId() const override;
    bool isJoining() const override;
    bool isSeated() const override { return _seated; }
    bool isFromActiveTable(const LanGameFrame &envelope) const override;
    Json presenceFrame() const override { return _binding.presenceFrame(); }
    void forgetJoin() override;
    void forgetTable() override;

private:
    bool takeGameFrame(const LanGameFrame &envelope);
    void takeAway(const Json &frame);
    // The room's round is over for this device: nothing of it stays shown.
    void dropTable();
    std::optional<QString> knownHost() const;
    // Pushes the frame to the host; a failure becomes the error.
    QCoro::Task<void> push(QString host, Json frame, DrawingTelephoneError::Code failure);
    void setError(DrawingTelephoneError::Code code, DrawingTelephoneRefusal refusal = {});

    QString _localName;
    QString _joinInstance;
    DrawingTelephoneLanClientBinding _binding;
    std::optional<DrawingTelephoneLanRoomAnnouncement> _shownRoom;
    bool _seated = false;
    bool _awaitingHost = false;
    std::optional<DrawingTelephoneGame> _game;
    std::optional<DrawingTelephoneViewerSnapshot> _viewerSnapshot;
    // The progress of the last table taken from the host (the reveal included).
    std::optional<std::tuple<int, int, bool, int>> _hostProgress;
    QStringList _away;
    std::optional<DrawingTelephoneNotice> _notice;
    std::optional<DrawingTelephoneError> _error;
};

} // namespace vantrel
