// Points the system temporary folder at a folder of the test's own for the
// test's lifetime, so that temporary folders the code makes (and any it
// leaves behind) can be counted without other tests' folders in the way.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace vantrel::test {

class WorkspaceTempRoot
{
public:
    WorkspaceTempRoot() : _old(qgetenv("TMPDIR")), _hadOld(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", _root.path().toUtf8());
    }
    ~WorkspaceTempRoot()
    {
        if (_hadOld)
            qputenv("TMPDIR", _old);
        else
            qunsetenv("TMPDIR");
    }
    WorkspaceTempRoot(const WorkspaceTempRoot &) = delete;
    WorkspaceTempRoot &operator=(const WorkspaceTempRoot &) = delete;

    QStringList leftovers(const QString &pattern) const
    {
        return QDir(_root.path())
            .entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QTemporaryDir _root;
    QByteArray _old;
    bool _hadOld;
};

} // namespace vantrel::test
