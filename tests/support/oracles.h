// Where the independent tools used as test oracles live.
#pragma once

#include <QFileInfo>
#include <QString>

namespace vantrel::test {

// Debian's python3 (with python3-cryptography) when present, else the first on PATH.
inline QString systemPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStringLiteral("python3");
}

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(VANTREL_TEST_SOURCE_DIR "/fixtures/") + name;
}

} // namespace vantrel::test
