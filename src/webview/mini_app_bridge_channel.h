// The object a mini app's page reaches as `VantrelBridge` through the web
// channel: it takes the page's request texts and nothing else.
#pragma once

#include <QObject>
#include <QString>

namespace vantrel {

class MiniAppBridgeChannel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void postMessage(const QString &text) { Q_EMIT messagePosted(text); }

Q_SIGNALS:
    void messagePosted(const QString &text);
};

} // namespace vantrel
