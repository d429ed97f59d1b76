/*
 * Connects a registered event source to this object's own signals. listen() looks the source up
 * and starts it, cancel() undoes both, and the listening flag makes repeated calls of either
 * harmless.
 */
#include "platform/channels/platform_event_channel.h"

#include "platform/channels/platform_channel_registry.h"
#include "platform/errors.h"

namespace vantrel {

PlatformEventChannel::PlatformEventChannel(QString name, QObject *parent)
    : QObject(parent), _name(std::move(name))
{
    // Queued connections copy their arguments, which needs the type known to Qt's meta-object
    // system.
    qRegisterMetaType<ChannelValue>();
}

PlatformEventChannel::~PlatformEventChannel()
{
    cancel();
}

void PlatformEventChannel::listen(const ChannelValue &arguments)
{
    if (_listening)
        return;
    // Set before the lookup, so a channel without a source also counts as listening until
    // cancel().
    _listening = true;
    _source = PlatformChannelRegistry::instance().eventSource(_name);
    if (!_source) {
        const QString text = MissingPluginError(_name).text();
        // Queued so that a caller may connect to `failed` after listen() returns.
        QMetaObject::invokeMethod(
            this, [this, text] { Q_EMIT failed(text); }, Qt::QueuedConnection);
        return;
    }
    // Queued: a native item reaches listeners on a later turn, never inside
    // the code that pushed it.
    _connections.append(connect(_source, &PlatformEventSource::event, this,
                                &PlatformEventChannel::received, Qt::QueuedConnection));
    _connections.append(connect(
        _source, &PlatformEventSource::error, this,
        [this](const QString &code, const QString &message) {
            Q_EMIT failed(message.isEmpty() ? code : message);
        },
        Qt::QueuedConnection));
    _connections.append(connect(_source, &PlatformEventSource::endOfStream, this,
                                &PlatformEventChannel::ended, Qt::QueuedConnection));
    // Started last, so items pushed from within onListen() already find their connections.
    _source->onListen(arguments);
}

void PlatformEventChannel::cancel()
{
    if (!_listening)
        return;
    _listening = false;
    // Disconnected before onCancel(), so signals the source emits while stopping are not
    // forwarded.
    for (const auto &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    if (_source)
        _source->onCancel();
    _source.clear();
}

} // namespace vantrel
