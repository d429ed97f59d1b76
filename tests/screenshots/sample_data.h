// Realistic sample conversations, transfers and devices in each language,
// and the sample files (a photo, a voice note) they point to.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "domain/core/incoming_message.h"
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "presentation/texts/transfer_language.h"

namespace vantrel::screenshots {

// photo.jpg (a landscape), avatar.png (a portrait) and voice.wav (3 s) in `folder`.
void writeSampleFiles(const QString &folder);

struct SampleTexts
{
    QString peerName;
    QString secondPeerName;
    QString groupName;
    QString greeting;
    QString reply;
    QString question;
    QString longMessage;
    QString imageNote;
    QString fileName;
};

SampleTexts sampleTexts(TransferLanguage language);

// A one-to-one conversation with every kind of message.
QList<IncomingMessage> sampleConversation(TransferLanguage language, const QString &samples);
// Transfers of that conversation in several states, and a batch.
QList<FileTransferTask> sampleTransfers(TransferLanguage language, const QString &samples);

QList<RemoteDevice> sampleDevices(TransferLanguage language, const QString &samples);
QList<TrustedDevice> sampleTrustedDevices(TransferLanguage language);
QList<RemoteDevice> sampleBlockedDevices();

} // namespace vantrel::screenshots
