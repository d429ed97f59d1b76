// The diagnostics category: single English lines with key=value pairs that
// carry fingerprints (text_format.h) in place of ids, names, keys and secrets.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVantrel)
