/*
 * Forms the sentences of the failures and picks which wording a log or a screen gets. Each text is
 * fixed at construction, while the display form is worked out on request by the overrides.
 */
#include "platform/errors.h"

namespace vantrel {

// The text is held twice: as UTF-8 for what(), and as a QString for text().
VantrelError::VantrelError(const QString &text)
    : std::runtime_error(text.toStdString()), _text(text)
{
}

QString FormatError::displayText() const
{
    return QStringLiteral("FormatException: ") + text();
}

QString ArgumentError::displayText() const
{
    return QStringLiteral("Invalid argument(s): ") + text();
}

QString StateError::displayText() const
{
    return QStringLiteral("Bad state: ") + text();
}

TimeoutError::TimeoutError(const QString &text) : VantrelError(text) {}

MissingPluginError::MissingPluginError(const QString &channel)
    : VantrelError(QStringLiteral("No implementation found for channel ") + channel + u'.')
{
}

HttpStatusError::HttpStatusError(const QString &prefix, int statusCode, const QString &body)
    : VantrelError(prefix + QStringLiteral(" failed with HTTP ") + QString::number(statusCode) +
                   QStringLiteral(": ") + body),
      _statusCode(statusCode), _body(body)
{
}

HttpStatusError::HttpStatusError(Sentence sentence, int statusCode, const QString &body)
    : VantrelError(sentence.text), _statusCode(statusCode), _body(body)
{
}

// Cuts the reply off the end: "Upload failed with HTTP 404: gone" with body "gone" becomes "Upload
// failed with HTTP 404."
QString HttpStatusError::displayText() const
{
    const QString tail = QStringLiteral(": ") + _body;
    // A sentence given through the Sentence constructor need not end with the body, and is then
    // shown whole.
    if (!text().endsWith(tail))
        return text();
    return text().chopped(tail.size()) + u'.';
}

QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const VantrelError *>(&error))
        return own->text();
    return QString::fromUtf8(error.what());
}

// Foreign exceptions have no display form, so their what() is read as UTF-8.
QString displayTextOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const VantrelError *>(&error))
        return own->displayText();
    return QString::fromUtf8(error.what());
}

} // namespace vantrel
