/*
 * Passes the capture actions' sends on to the dashboard's composer, which is held by a guarded
 * pointer and can be gone by the time a capture ends. A send then throws, while the file check
 * answers false and the busy-flag calls do nothing.
 */
#include "presentation/dashboard/capture/capture_sends.h"

#include "platform/errors.h"
#include "presentation/dashboard/composer/composer_actions.h"

namespace vantrel {

using namespace Qt::StringLiterals;

ComposerCaptureSends::ComposerCaptureSends(ComposerActions *composer) : _composer(composer) {}

ComposerActions &ComposerCaptureSends::composer() const
{
    if (!_composer)
        throw StateError(u"The dashboard is closed."_s);
    return *_composer;
}

QCoro::Task<void> ComposerCaptureSends::annotateAndSendImage(ConversationSelection target,
                                                             QString file, QString initialNote)
{
    QCoro::Task<void> send = composer().annotateAndSendImage(target, file, initialNote);
    co_await send;
}

QCoro::Task<void> ComposerCaptureSends::sendImages(ConversationSelection target, QStringList files)
{
    QCoro::Task<void> send = composer().sendImagesToTarget(files, target);
    co_await send;
}

QCoro::Task<void> ComposerCaptureSends::sendRecordedAudio(ConversationSelection target,
                                                          QString file)
{
    // Hands the send over directly instead of calling the composer's own sendRecordedAudio, whose
    // file frame returns without sending while isSendingFiles is set. With a group and a device
    // both present the group wins; with neither, nothing is sent.
    ComposerActions &actions = composer();
    ComposerSeam &seam = actions.seam();
    if (target.group) {
        QCoro::Task<void> send = actions.handOver(seam.sendGroupAudio(file, *target.group), target);
        co_await send;
    } else if (target.device) {
        QCoro::Task<void> send = actions.handOver(seam.sendAudio(*target.device, file), target);
        co_await send;
    }
}

bool ComposerCaptureSends::usesFile(const QString &path) const
{
    return _composer && _composer->seam().usesFile(path);
}

void ComposerCaptureSends::beginFileWork()
{
    if (_composer)
        _composer->beginFileWork();
}

void ComposerCaptureSends::endFileWork()
{
    if (_composer)
        _composer->endFileWork();
}

} // namespace vantrel
