// The screens the screenshot tool renders. A screen family adds its cases
// with VANTREL_SCREENSHOTS in its own file; each case is rendered in every
// interface language at each of its widths.
#pragma once

#include "presentation/texts/transfer_language.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace vantrel::screenshots {

struct ScreenshotContext
{
    TransferLanguage language = TransferLanguage::english;
    int width = 0;
    // A folder with the sample files (pictures, sounds) the cases may show.
    QString samples;
};

struct ScreenshotCase
{
    QString name;
    QList<int> widths;
    // 0: as tall as the view wants at the width.
    int height = 600;
    // Makes the view, filled with sample data; the tool owns it.
    std::function<QWidget *(const ScreenshotContext &)> build;
    // Whether the view has finished loading what it shows (pictures decode
    // on worker threads); the tool waits for it within a bound.
    std::function<bool(QWidget *)> ready;
    // Screens with fixed texts of their own render once, not per language.
    bool languageNeutral = false;
};

class ScreenshotRegistry
{
public:
    static void add(ScreenshotCase screenshot);
    static const QList<ScreenshotCase> &all();
};

struct ScreenshotRegistration
{
    explicit ScreenshotRegistration(const std::function<QList<ScreenshotCase>()> &cases)
    {
        for (ScreenshotCase &screenshot : cases())
            ScreenshotRegistry::add(std::move(screenshot));
    }
};

} // namespace vantrel::screenshots

#define VANTREL_SCREENSHOT_CONCAT2(a, b) a##b
#define VANTREL_SCREENSHOT_CONCAT(a, b) VANTREL_SCREENSHOT_CONCAT2(a, b)
// VANTREL_SCREENSHOTS(function returning QList<ScreenshotCase>)
#define VANTREL_SCREENSHOTS(cases)                                                                 \
    static const ::vantrel::screenshots::ScreenshotRegistration VANTREL_SCREENSHOT_CONCAT(         \
        screenshotRegistration, __COUNTER__)(cases)
