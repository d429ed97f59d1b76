// Where the host registers the native side of named platform channels. A
// channel nobody registered has no native side: calls on it fail with
// MissingPluginError and its events report the same error.
#pragma once

#include "platform/channels/channel_value.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>

namespace vantrel {

// The native side of one method channel: answers a method call, or throws
// (PlatformChannelError for a provider's failure, MissingPluginError for a
// method it does not implement).
using PlatformMethodHandler =
    std::function<QCoro::Task<ChannelValue>(QString method, ChannelValue arguments)>;

// The native side of one event channel. A listener starts it with onListen
// and stops it with onCancel; it pushes items through its signals.
class PlatformEventSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void onListen(const ChannelValue &arguments) { Q_UNUSED(arguments) }
    virtual void onCancel() {}

Q_SIGNALS:
    void event(const vantrel::ChannelValue &value);
    void error(const QString &code, const QString &message);
    void endOfStream();
};

class PlatformChannelRegistry
{
public:
    static PlatformChannelRegistry &instance();

    void setMethodHandler(const QString &channel, PlatformMethodHandler handler);
    void removeMethodHandler(const QString &channel);
    PlatformMethodHandler methodHandler(const QString &channel) const;

    // The registry does not own the source.
    void setEventSource(const QString &channel, PlatformEventSource *source);
    void removeEventSource(const QString &channel);
    PlatformEventSource *eventSource(const QString &channel) const;

private:
    QHash<QString, PlatformMethodHandler> _methodHandlers;
    QHash<QString, QPointer<PlatformEventSource>> _eventSources;
};

} // namespace vantrel
