#include "application/gamehub/lan_frame_diagnostics.h"

#include "platform/errors.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QRegularExpression>

namespace vantrel {

namespace {

// A frame type as the protocol spells them (kebab case); anything else a peer
// put there is shown only as a fingerprint.
QString typeShown(const Json &frame)
{
    static const QRegularExpression kebab(QStringLiteral("^[a-z]+(-[a-z]+)*$"));
    const QString type = readTrimmedString(frame, "type").value_or(QString());
    if (type.size() <= 40 && kebab.match(type).hasMatch())
        return type;
    return diagnosticFingerprint(type);
}

// Reader errors that name only a key ("Expected ...") are kept as they are;
// any other text may carry ids or names from the frame.
QString errorShown(const std::exception &error)
{
    const bool readerError =
        dynamic_cast<const FormatError *>(&error) || dynamic_cast<const ArgumentError *>(&error);
    const QString text = errorText(error);
    if (readerError && text.startsWith(QStringLiteral("Expected ")))
        return text;
    return (readerError ? QStringLiteral("(unreadable) ") : QStringLiteral("(refused) ")) +
           diagnosticFingerprint(text);
}

} // namespace

void logDroppedLanFrame(const char *game, const LanGameFrame &envelope, const std::exception &error)
{
    qCWarning(lcVantrel).noquote() << game << "frame dropped: type=" << typeShown(envelope.frame)
                                   << "sender=" << diagnosticFingerprint(envelope.senderDeviceId)
                                   << "error=" << errorShown(error);
}

} // namespace vantrel
