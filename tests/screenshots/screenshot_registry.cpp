/*
 * Keeps the registered cases in a function-local static, so registrations that run during static
 * initialisation of other files find the list already constructed.
 */
#include "screenshot_registry.h"

namespace vantrel::screenshots {

namespace {

QList<ScreenshotCase> &registeredCases()
{
    static QList<ScreenshotCase> list;
    return list;
}

} // namespace

void ScreenshotRegistry::add(ScreenshotCase screenshot)
{
    registeredCases().append(std::move(screenshot));
}

const QList<ScreenshotCase> &ScreenshotRegistry::all()
{
    return registeredCases();
}

} // namespace vantrel::screenshots
