/*
 * Keeps one process-wide table of method handlers and one of event sources, both keyed by channel
 * name. Setting a name again replaces its entry.
 */
#include "platform/channels/platform_channel_registry.h"

namespace vantrel {

PlatformChannelRegistry &PlatformChannelRegistry::instance()
{
    static PlatformChannelRegistry registry;
    return registry;
}

void PlatformChannelRegistry::setMethodHandler(const QString &channel, PlatformMethodHandler handler)
{
    _methodHandlers.insert(channel, std::move(handler));
}

void PlatformChannelRegistry::removeMethodHandler(const QString &channel)
{
    _methodHandlers.remove(channel);
}

PlatformMethodHandler PlatformChannelRegistry::methodHandler(const QString &channel) const
{
    // An unknown channel gives an empty function, which callers must test before calling.
    return _methodHandlers.value(channel);
}

void PlatformChannelRegistry::setEventSource(const QString &channel, PlatformEventSource *source)
{
    _eventSources.insert(channel, source);
}

void PlatformChannelRegistry::removeEventSource(const QString &channel)
{
    _eventSources.remove(channel);
}

PlatformEventSource *PlatformChannelRegistry::eventSource(const QString &channel) const
{
    // Null for an unknown channel and also for a source already destroyed, as QPointer clears
    // itself.
    return _eventSources.value(channel).data();
}

} // namespace vantrel
