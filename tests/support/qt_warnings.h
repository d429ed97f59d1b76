// Records the warnings (and worse) that Qt and the program print while it
// lives; debug and info lines are dropped.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vantrel::test {

class QtWarnings
{
public:
    QtWarnings() : _previous(qInstallMessageHandler(record)) { _current = this; }
    ~QtWarnings()
    {
        _current = nullptr;
        qInstallMessageHandler(_previous);
    }
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    bool isEmpty() const { return _lines.isEmpty(); }
    std::string text() const { return _lines.join(u'\n').toStdString(); }

private:
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (_current && type != QtDebugMsg && type != QtInfoMsg)
            _current->_lines.append(text);
    }

    static inline QtWarnings *_current = nullptr;
    QtMessageHandler _previous;
    QStringList _lines;
};

} // namespace vantrel::test
