// What the capture actions hand on once they have their file: the composer's
// sends and its busy flag of file actions, and whether a file is still in use.
#pragma once

#include "presentation/dashboard/dashboard_rules.h"

#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace vantrel {

class ComposerActions;

class CaptureSends
{
public:
    virtual ~CaptureSends() = default;
    // Opens the annotation editor on the picture and sends what it gives as
    // an image message; nothing when the editor is closed. Throws the send's failure.
    virtual QCoro::Task<void> annotateAndSendImage(ConversationSelection target, QString file,
                                                   QString initialNote) = 0;
    // Several pictures as one file transfer that never asks for a PIN.
    virtual QCoro::Task<void> sendImages(ConversationSelection target, QStringList files) = 0;
    // A recorded voice message as inline audio.
    virtual QCoro::Task<void> sendRecordedAudio(ConversationSelection target, QString file) = 0;
    // Whether a transfer or a message still refers to the file, so it stays on disk.
    virtual bool usesFile(const QString &path) const = 0;
    // The busy flag of file actions: on (with the file error cleared) from
    // the first begin until every running action has ended.
    virtual void beginFileWork() = 0;
    virtual void endFileWork() = 0;
};

// The composer's sends, its busy flag and its word on which files are in use.
class ComposerCaptureSends : public CaptureSends
{
public:
    explicit ComposerCaptureSends(ComposerActions *composer);

    QCoro::Task<void> annotateAndSendImage(ConversationSelection target, QString file,
                                           QString initialNote) override;
    QCoro::Task<void> sendImages(ConversationSelection target, QStringList files) override;
    // TransferAppController::sendAudio, or sendGroupAudio for a group.
    QCoro::Task<void> sendRecordedAudio(ConversationSelection target, QString file) override;
    bool usesFile(const QString &path) const override;
    void beginFileWork() override;
    void endFileWork() override;

private:
    ComposerActions &composer() const;

    QPointer<ComposerActions> _composer;
};

} // namespace vantrel
