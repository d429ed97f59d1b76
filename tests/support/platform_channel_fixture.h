// A scriptable native side for one method channel and its event channel.
// Methods answer what the test scripts; an unscripted method fails with
// MissingPluginError, as a native side that does not implement it. Every call
// is recorded. Registrations are removed when the fixture goes away.
#pragma once

#include "platform/channels/channel_value.h"
#include "platform/channels/platform_channel_registry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace vantrel::test {

class PlatformChannelFixture
{
public:
    struct Call
    {
        QString method;
        ChannelValue arguments;
    };
    using Answer = std::function<ChannelValue(const ChannelValue &arguments)>;

    // The event channel defaults to the method channel's name + "/events".
    explicit PlatformChannelFixture(QString channel, QString eventChannel = {});
    ~PlatformChannelFixture();
    PlatformChannelFixture(const PlatformChannelFixture &) = delete;
    PlatformChannelFixture &operator=(const PlatformChannelFixture &) = delete;

    void answer(const QString &method, ChannelValue value);
    void answerWith(const QString &method, Answer answer);
    // Fails the method with a PlatformChannelError.
    void fail(const QString &method, const QString &code, const QString &message = {});
    // The method is not implemented (MissingPluginError).
    void unimplement(const QString &method);

    const QList<Call> &calls() const { return *_calls; }
    QStringList methodsCalled() const;
    QList<ChannelValue> argumentsOf(const QString &method) const;

    bool isListening() const;
    void emitEvent(const ChannelValue &value);
    void emitError(const QString &code, const QString &message);

private:
    class Source;
    QString _channel;
    QString _eventChannel;
    std::shared_ptr<QHash<QString, Answer>> _answers;
    std::shared_ptr<QList<Call>> _calls;
    std::unique_ptr<Source> _source;
};

} // namespace vantrel::test
