// Renders every registered screen with sample data in the seven interface
// languages into PNG files, for people to look at:
//   screenshots [--out FOLDER] [--only NAME-PART]
#include "infrastructure/assets/packaged_asset_bundle.h"
#include "presentation/kit/theme.h"
#include "sample_data.h"
#include "screenshot_registry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLayout>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace vantrel;
using namespace vantrel::screenshots;

namespace {

void settle(QWidget *view, const ScreenshotCase &screenshot)
{
    QElapsedTimer clock;
    clock.start();
    // Pictures and players load on other threads; wait for them within a bound.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sendPostedEvents();
    } while ((screenshot.ready && !screenshot.ready(view) && clock.elapsed() < 4000) ||
             clock.elapsed() < 150);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the host program says it: the mini-app web view needs it before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"out"_s, u"Folder for the PNG files."_s, u"folder"_s, u"screenshots"_s});
    parser.addOption({u"only"_s, u"Render only cases whose name contains this."_s, u"text"_s});
    parser.process(app);

    Theme::install(app);
    registerPackagedAssetBundle(QStringLiteral(VANTREL_ASSET_BUNDLE));
    QTemporaryDir samples;
    writeSampleFiles(samples.path());
    const QDir out(parser.value(u"out"_s));
    QDir().mkpath(out.absolutePath());
    QTextStream log(stdout);
    int written = 0;
    for (const ScreenshotCase &screenshot : ScreenshotRegistry::all()) {
        if (parser.isSet(u"only"_s) && !screenshot.name.contains(parser.value(u"only"_s)))
            continue;
        for (const TransferLanguage language : kTransferLanguages) {
            if (screenshot.languageNeutral && language != TransferLanguage::english)
                continue;
            Theme::setLanguage(language);
            for (const int width : screenshot.widths) {
                ScreenshotContext context{language, width, samples.path()};
                QWidget *view = screenshot.build(context);
                view->setAttribute(Qt::WA_DontShowOnScreen, false);
                int height = screenshot.height;
                if (height <= 0) {
                    // As tall as the view wants at this width.
                    view->resize(width, 100);
                    height = view->layout() ? view->layout()->totalHeightForWidth(width)
                                            : view->sizeHint().height();
                }
                view->resize(width, height);
                view->show();
                settle(view, screenshot);
                const QString file = out.filePath(u"%1-%2-%3.png"_s.arg(
                    screenshot.name, transferLanguageCode(language), QString::number(width)));
                view->grab().save(file);
                ++written;
                delete view;
            }
        }
    }
    log << "wrote " << written << " screenshots to " << out.absolutePath() << Qt::endl;
    return written > 0 ? 0 : 1;
}
