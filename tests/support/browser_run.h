// Runs a scenario script of tests/browser in the system's headless Chromium
// (driven by playwright-core, installed with "npm ci" there) while the event
// loop keeps the service under test serving. A script prints one JSON line:
// {"ok", "observed"?, "error"?}.
#pragma once

#include "platform/json.h"
#include "support/await.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel::test {

inline const QString browserDir = QStringLiteral(VANTREL_TEST_SOURCE_DIR "/browser");

// Why the browser cannot run here, or nothing.
inline std::optional<QString> missingBrowserTools()
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("node is not installed");
    if (!QFileInfo::exists(browserDir +
                           QStringLiteral("/node_modules/playwright-core/package.json")))
        return QStringLiteral("playwright-core is not installed: run npm ci in tests/browser");
    const QString chromium =
        qEnvironmentVariable("VANTREL_CHROMIUM", QStringLiteral("/usr/bin/chromium"));
    if (!QFileInfo(chromium).isExecutable())
        return QStringLiteral("Chromium is not installed at ") + chromium;
    return std::nullopt;
}

struct BrowserRun
{
    bool ok = false;
    Json observed;
    QString error;
};

// Runs `script` (a file of tests/browser) with the arguments.
inline BrowserRun runBrowserScript(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(browserDir);
    process.start(QStringLiteral("node"), QStringList{browserDir + u'/' + script} + arguments);
    if (!process.waitForStarted(10000))
        return {false, Json(), QStringLiteral("node did not start")};
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(150));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return {false, Json(), QStringLiteral("the browser run timed out")};
    }
    const QByteArray out = process.readAllStandardOutput().trimmed();
    const QByteArray lastLine = out.mid(out.lastIndexOf('\n') + 1);
    try {
        const Json result = parseJson(lastLine);
        return {readBool(result, "ok"), result.value("observed", Json()),
                QString::fromUtf8(result.value("error", std::string())) +
                    QString::fromUtf8(process.readAllStandardError())};
    } catch (const std::exception &) {
        return {false, Json(), QString::fromUtf8(out + process.readAllStandardError())};
    }
}

} // namespace vantrel::test
