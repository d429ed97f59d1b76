/*
 * Stands in for the platform side of a method channel and its event channel. The constructor
 * registers a handler and an event source with the process-wide PlatformChannelRegistry, and the
 * destructor removes them. Calls are recorded and then answered from a table that tests may change
 * at any time between calls; events go out through the source.
 */
#include "support/platform_channel_fixture.h"

#include "platform/channels/platform_channel_error.h"
#include "platform/errors.h"

namespace vantrel::test {

class PlatformChannelFixture::Source : public PlatformEventSource
{
public:
    bool listening = false;
    void onListen(const ChannelValue &) override { listening = true; }
    void onCancel() override { listening = false; }
};

PlatformChannelFixture::PlatformChannelFixture(QString channel, QString eventChannel)
    : _channel(std::move(channel)),
      _eventChannel(eventChannel.isEmpty() ? _channel + QStringLiteral("/events")
                                           : std::move(eventChannel)),
      _answers(std::make_shared<QHash<QString, Answer>>()),
      _calls(std::make_shared<QList<Call>>()), _source(std::make_unique<Source>())
{
    // The handler captures the shared tables instead of `this`, so a call that is still running
    // keeps them alive.
    auto answers = _answers;
    auto calls = _calls;
    const QString name = _channel;
    PlatformChannelRegistry::instance().setMethodHandler(
        _channel, [answers, calls, name](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
            // Recorded before the lookup, so calls that fail or have no answer also show up in
            // methodsCalled().
            calls->append({method, arguments});
            const auto it = answers->constFind(method);
            if (it == answers->constEnd())
                throw MissingPluginError(name);
            co_return (*it)(arguments);
        });
    PlatformChannelRegistry::instance().setEventSource(_eventChannel, _source.get());
}

PlatformChannelFixture::~PlatformChannelFixture()
{
    // The registry was given a raw pointer to the source, so it must be unregistered before the
    // members are destroyed.
    PlatformChannelRegistry::instance().removeMethodHandler(_channel);
    PlatformChannelRegistry::instance().removeEventSource(_eventChannel);
}

void PlatformChannelFixture::answer(const QString &method, ChannelValue value)
{
    answerWith(method, [value](const ChannelValue &) { return value; });
}

void PlatformChannelFixture::answerWith(const QString &method, Answer answer)
{
    // A later answer for the same method replaces the earlier one.
    _answers->insert(method, std::move(answer));
}

void PlatformChannelFixture::fail(const QString &method, const QString &code, const QString &message)
{
    answerWith(method, [code, message](const ChannelValue &) -> ChannelValue {
        // An empty message becomes no message at all, not an empty text.
        throw PlatformChannelError(code, message.isEmpty() ? std::nullopt
                                                           : std::optional<QString>(message));
    });
}

void PlatformChannelFixture::unimplement(const QString &method)
{
    // The next call throws MissingPluginError; calls already recorded stay.
    _answers->remove(method);
}

QStringList PlatformChannelFixture::methodsCalled() const
{
    QStringList methods;
    for (const auto &call : std::as_const(*_calls))
        methods.append(call.method);
    return methods;
}

QList<ChannelValue> PlatformChannelFixture::argumentsOf(const QString &method) const
{
    QList<ChannelValue> arguments;
    for (const auto &call : std::as_const(*_calls)) {
        if (call.method == method)
            arguments.append(call.arguments);
    }
    return arguments;
}

bool PlatformChannelFixture::isListening() const
{
    return _source->listening;
}

void PlatformChannelFixture::emitEvent(const ChannelValue &value)
{
    Q_EMIT _source->event(value);
}

void PlatformChannelFixture::emitError(const QString &code, const QString &message)
{
    Q_EMIT _source->error(code, message);
}

} // namespace vantrel::test
