// A radio that swaps short texts with nearby devices: it advertises one text
// and delivers the texts that nearby devices advertise.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

class NearbyConnectionExchange : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts delivering heard texts through `payloads`; later calls do nothing.
    virtual void listenForPayloads() = 0;
    virtual void cancelPayloads() = 0;
    // Advertises this text, replacing any earlier one.
    virtual QCoro::Task<void> startAdvertising(QString payload) = 0;
    virtual QCoro::Task<void> startScanning() = 0;
    virtual QCoro::Task<void> stop() = 0;

Q_SIGNALS:
    void payloads(const QString &payload);
};

} // namespace vantrel
