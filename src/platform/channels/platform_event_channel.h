// A named event channel: a stream of values from the native side, delivered
// as Qt signals on a later turn of the event loop. Listening to a channel
// without a native side reports MissingPluginError's text through `failed`.
#pragma once

#include "platform/channels/channel_value.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace vantrel {

class PlatformEventSource;

class PlatformEventChannel : public QObject
{
    Q_OBJECT
public:
    explicit PlatformEventChannel(QString name, QObject *parent = nullptr);
    ~PlatformEventChannel() override;

    const QString &name() const { return _name; }
    bool isListening() const { return _listening; }

    // Starts delivery; a second call while listening does nothing.
    void listen(const ChannelValue &arguments = {});
    // Stops delivery and tells the native side.
    void cancel();

Q_SIGNALS:
    void received(const vantrel::ChannelValue &value);
    // An error item of the stream (a native error, or no native side).
    void failed(const QString &text);
    void ended();

private:
    QString _name;
    bool _listening = false;
    QPointer<PlatformEventSource> _source;
    QList<QMetaObject::Connection> _connections;
};

} // namespace vantrel
