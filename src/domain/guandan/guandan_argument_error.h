// A broken contract of the rules library: the argument's name, a fixed
// message and the offending value. Shown as "Invalid argument(s): <message>".
#pragma once

#include "platform/errors.h"

namespace vantrel {

class GuandanArgumentError : public VantrelError
{
public:
    GuandanArgumentError(QString name, const QString &message, QString value)
        : VantrelError(message), _name(std::move(name)), _value(std::move(value))
    {
    }
    const QString &name() const { return _name; }
    const QString &value() const { return _value; }
    QString displayText() const override
    {
        return QStringLiteral("Invalid argument(s): ") + text();
    }

private:
    QString _name;
    QString _value;
};

} // namespace vantrel
