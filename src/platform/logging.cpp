/*
 * Defines the log category; debug messages are off by default.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcVantrel, "vantrel", QtInfoMsg)
