#include "screenshot_registry.h"

namespace vantrel::screenshots {

namespace {

QList<ScreenshotCase> &cases()
{
    static QList<ScreenshotCase> list;
    return list;
}

} // namespace

void ScreenshotRegistry::add(ScreenshotCase screenshot)
{
    cases().append(std::move(screenshot));
}

const QList<ScreenshotCase> &ScreenshotRegistry::all()
{
    return cases();
}

} // namespace vantrel::screenshots
