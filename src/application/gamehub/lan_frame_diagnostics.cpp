#include "application/gamehub/lan_frame_diagnostics.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/text_format.h"

namespace vantrel {

void logDroppedLanFrame(const char *game, const LanGameFrame &envelope, const std::exception &error)
{
    const bool readerError =
        dynamic_cast<const FormatError *>(&error) || dynamic_cast<const ArgumentError *>(&error);
    const QString type = gamejson::frameText(envelope.frame, "type").value_or(QString());
    qCWarning(lcVantrel).noquote()
        << game << "frame dropped: type=" << type.left(40)
        << "sender=" << diagnosticFingerprint(envelope.senderDeviceId)
        << "error=" << (readerError ? errorText(error) : QStringLiteral("(refused)"));
}

} // namespace vantrel
