// What the cases with a mini app's page in the window share: Chromium
// allowed to run as root, a runtime screen with its web view shown in a
// window, the notes a page leaves in its app's storage (read back through
// the controller), and the page's text and buttons, read and pressed through
// the page itself.
#pragma once

#ifdef VANTREL_HAS_WEB_VIEW

#include "presentation/miniapps/mini_app_embedded_runtime_view.h"
#include "presentation/miniapps/mini_app_runtime_screen.h"

#include "support/await.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <unistd.h>

namespace vantrel::test {

// Chromium's sandbox refuses to run as root; tests run as root in CI
// containers. The program itself never turns it off. Test programs are not
// beside the build's data/ folder, so they name its web view library.
inline void allowWebEngineHere()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    MiniAppEmbeddedRuntimeView::setLibraryFile(QStringLiteral(VANTREL_WEB_VIEW_LIBRARY));
}

// The page of a runtime screen (or of a window holding one), if it shows one.
inline MiniAppEmbeddedRuntimeView *pageOf(QWidget &screen)
{
    for (QWidget *child : screen.findChildren<QWidget *>()) {
        if (auto *view = dynamic_cast<MiniAppEmbeddedRuntimeView *>(child))
            return view;
    }
    return nullptr;
}

// The screen with its web view, shown in `window`.
inline MiniAppRuntimeScreen *
showRuntimeScreen(QWidget &window, const InstalledMiniAppPackage &package,
                  const QString &roomServer = {},
                  std::optional<MiniAppRoomLaunchIntent> intent = std::nullopt)
{
    allowWebEngineHere();
    window.resize(480, 640);
    auto *screen = new MiniAppRuntimeScreen(
        package, [] {}, roomServer, std::move(intent), {}, {}, &window);
    screen->resize(480, 640);
    window.show();
    return screen;
}

// A value the page stored under `key`, or the empty text.
inline QString storedNote(MiniAppRuntimeScreen &screen, const char *key)
{
    const Json reply =
        screen.controller()
            ->handleMessage(
                Json{{"id", "t"}, {"method", "storage.local.get"}, {"params", {{"key", key}}}})
            .toJson();
    const Json &value = reply["result"]["value"];
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

inline void storeNote(MiniAppRuntimeScreen &screen, const char *key, const char *value)
{
    screen.controller()->handleMessage(Json{{"id", "t"},
                                            {"method", "storage.local.set"},
                                            {"params", {{"key", key}, {"value", value}}}});
}

// The page's visible text.
inline QString visibleText(QWidget &screen)
{
    auto *view = pageOf(screen);
    if (!view)
        return {};
    std::optional<QString> text;
    view->runScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                    [&](const QVariant &value) { text = value.toString(); });
    waitUntil([&] { return text.has_value(); }, std::chrono::seconds(10));
    return text.value_or(QString());
}

// Presses the page's button with this label, as a click would; false when
// the page has none.
inline bool pressButton(QWidget &screen, const QString &label)
{
    auto *view = pageOf(screen);
    if (!view)
        return false;
    std::optional<bool> pressed;
    view->runScript(QStringLiteral(R"JS((function (label) {
  var button = Array.prototype.find.call(document.querySelectorAll('button'),
    function (b) { return b.textContent === label; });
  if (!button) return false;
  button.click();
  return true;
})(%1))JS")
                        .arg(QString::fromUtf8(compactJson(Json(label)))),
                    [&](const QVariant &value) { pressed = value.toBool(); });
    waitUntil([&] { return pressed.has_value(); }, std::chrono::seconds(10));
    return pressed.value_or(false);
}

} // namespace vantrel::test

#endif
