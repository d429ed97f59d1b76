/*
 * Completes at once with no location and uses none of its arguments, whatever the image.
 */
#include "infrastructure/storage/platform_received_media_saver.h"

namespace vantrel {

QCoro::Task<std::optional<QString>> PlatformReceivedMediaSaver::saveImage(QString, QString, QString,
                                                                          QString)
{
    co_return std::nullopt;
}

} // namespace vantrel
