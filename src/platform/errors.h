// Failures of the system: one short English sentence each.
#pragma once

#include <QString>
#include <stdexcept>

namespace vantrel {

// Base of every failure the system raises itself. `text()` is the sentence;
// `displayText()` is what a screen shows.
class VantrelError : public std::runtime_error
{
public:
    explicit VantrelError(const QString &text);
    const QString &text() const { return _text; }
    virtual QString displayText() const { return _text; }

private:
    QString _text;
};

// A value read from outside had the wrong form (JSON types, base64, dates).
class FormatError : public VantrelError
{
public:
    using VantrelError::VantrelError;
    QString displayText() const override;
};

// A value passed in, or read from a record, is not acceptable.
class ArgumentError : public VantrelError
{
public:
    using VantrelError::VantrelError;
    QString displayText() const override;
};

// An operation was called in a state that does not allow it.
class StateError : public VantrelError
{
public:
    using VantrelError::VantrelError;
    QString displayText() const override;
};

// A time-bounded step did not finish in time.
class TimeoutError : public VantrelError
{
public:
    explicit TimeoutError(const QString &text = QStringLiteral("The operation timed out."));
};

// A platform channel or plug-in without a native side.
class MissingPluginError : public VantrelError
{
public:
    explicit MissingPluginError(const QString &channel);
};

// A failed HTTP call: "<prefix> failed with HTTP <status>: <body>". Screens
// show it without the reply ("<prefix> failed with HTTP <status>."): a body
// is another program's JSON or page, not words for a person.
class HttpStatusError : public VantrelError
{
public:
    HttpStatusError(const QString &prefix, int statusCode, const QString &body);
    int statusCode() const { return _statusCode; }
    const QString &body() const { return _body; }
    QString displayText() const override;

protected:
    // For a failure whose sentence is formed otherwise (one that leaves out the body).
    struct Sentence
    {
        QString text;
    };
    HttpStatusError(Sentence sentence, int statusCode, const QString &body);

private:
    int _statusCode;
    QString _body;
};

// The readable text of any exception, for logs and error replies.
QString errorText(const std::exception &error);
// What a screen shows of any exception: our own in its display form.
QString displayTextOf(const std::exception &error);

} // namespace vantrel
