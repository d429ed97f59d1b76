// A system mDNS responder (avahi-daemon on a private system bus) inside one
// namespace of a NetnsHarness, and its browser, for tests that check what
// other mDNS software sees of our announcements.
#pragma once

#include "support/netns_harness.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

namespace vantrel::test {

class NetnsAvahi
{
public:
    // Empty when avahi-daemon, avahi-browse and dbus-daemon are all installed,
    // else the reason to skip.
    static QString missingTools();

    NetnsAvahi(const NetnsHarness &net, int peer);
    ~NetnsAvahi();
    NetnsAvahi(const NetnsAvahi &) = delete;
    NetnsAvahi &operator=(const NetnsAvahi &) = delete;

    // Whether the daemon reported its start-up complete; error() says why not.
    bool isReady() const { return _ready; }
    const QString &error() const { return _error; }

    // `avahi-browse --resolve --parsable <serviceType>` in the namespace.
    std::unique_ptr<NetnsProcess> browse(const QString &serviceType) const;

private:
    const NetnsHarness &_net;
    int _peer;
    QProcess _bus;
    QProcessEnvironment _environment;
    std::unique_ptr<NetnsProcess> _daemon;
    bool _ready = false;
    QString _error;
};

} // namespace vantrel::test
