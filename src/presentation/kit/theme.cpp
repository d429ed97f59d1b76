/*
 * Sets the application's style, palette and default font, and derives the fonts that screens ask
 * for. install() puts a proxy over Fusion in place, builds the palette on that style's standard
 * one and ends with setLanguage(), which can also be called alone later. Theme::font() starts from
 * the application font, so the families chosen there carry over while size and weight come from
 * the text style. Fonts are returned by value, so one obtained before a language change keeps its
 * old families.
 */
#include "presentation/kit/theme.h"

#include "presentation/kit/focus_outline.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kMenuEntryHeight = 48;
constexpr int kMenuIconSize = 18;

// Fusion with the few changes every screen shares: menu entries 48 px high
// with 18-px icons, focus drawn as a brand outline.
class VantrelStyle : public QProxyStyle
{
public:
    VantrelStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // Limited to menus; small icons elsewhere keep Fusion's size.
        if (metric == PM_SmallIconSize && qobject_cast<const QMenu *>(widget))
            return kMenuIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        // Fusion measures first and the height is only ever raised: an entry of 30 becomes 48, one
        // of 60 stays 60. Separators keep their own height.
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem) {
            const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            if (item && item->menuItemType != QStyleOptionMenuItem::Separator)
                result.setHeight(std::max(result.height(), kMenuEntryHeight));
        }
        return result;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Both ways out of this branch return, so Fusion's own focus frame is never drawn.
        if (element == PE_FrameFocusRect) {
            // A click leaves focus where it landed without an outline.
            if (!keyboardLeadsFocus())
                return;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Theme::brand(), 2));
            painter->setBrush(Qt::NoBrush);
            // The 2 px pen is centred on its path, so the path is inset by 1 to keep the stroke
            // inside the rectangle: for a width of 100 it runs from 1 to 99 and paints 0 to 100.
            painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 4, 4);
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

QStringList familiesFor(TransferLanguage language)
{
    QString cjk = u"Noto Sans CJK SC"_s;
    if (language == TransferLanguage::japanese)
        cjk = u"Noto Sans CJK JP"_s;
    else if (language == TransferLanguage::korean)
        cjk = u"Noto Sans CJK KR"_s;
    // The application's family leads and the fallbacks follow in order of preference. Japanese
    // gives the application's family, JP, SC, then emoji; for English the SC entry comes up twice
    // and the second is skipped. Since family() returns the first of the list, calling
    // setLanguage() again swaps the CJK font instead of piling up names.
    QStringList families{QApplication::font().family()};
    for (const QString &family : {cjk, u"Noto Sans CJK SC"_s, u"Noto Color Emoji"_s}) {
        if (!families.contains(family))
            families.append(family);
    }
    return families;
}

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::caption:
        return 11;
    case TextStyle::small:
        return 12;
    case TextStyle::body:
    case TextStyle::label:
        return 14;
    case TextStyle::title:
        return 16;
    case TextStyle::display:
        return 40;
    }
    return 14;
}

QFont::Weight weightOf(TextStyle style)
{
    return style == TextStyle::label || style == TextStyle::title ? QFont::DemiBold : QFont::Normal;
}

} // namespace

QColor Theme::brandTint(qreal opacity)
{
    // Only the alpha changes: an opacity of 0.22 gives about 56 of 255.
    QColor color = brand();
    color.setAlphaF(float(opacity));
    return color;
}

QFont Theme::font(TextStyle style)
{
    return font(style, weightOf(style));
}

QFont Theme::font(TextStyle style, QFont::Weight weight)
{
    // A copy, so setting the size and weight leaves the application's font untouched.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize(style));
    font.setWeight(weight);
    return font;
}

void Theme::install(QApplication &app, TransferLanguage language)
{
    // The application takes ownership of the style. It has to be set before the standard palette
    // is read from it below.
    app.setStyle(new VantrelStyle);
    followFocusInput();
    // Roles not set below keep the style's own colours.
    QPalette palette = app.style()->standardPalette();
    palette.setColor(QPalette::Window, background());
    palette.setColor(QPalette::Base, surface());
    palette.setColor(QPalette::AlternateBase, mutedSurface());
    palette.setColor(QPalette::Button, surface());
    palette.setColor(QPalette::WindowText, text());
    palette.setColor(QPalette::Text, text());
    palette.setColor(QPalette::ButtonText, text());
    palette.setColor(QPalette::PlaceholderText, secondaryText());
    palette.setColor(QPalette::Highlight, brand());
    palette.setColor(QPalette::HighlightedText, onBrand());
    palette.setColor(QPalette::Link, brand());
    palette.setColor(QPalette::ToolTipBase, text());
    palette.setColor(QPalette::ToolTipText, surface());
    // The calls above set a role for all colour groups at once, so the disabled colours must come
    // after them or they would be overwritten.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText());
    }
    app.setPalette(palette);
    setLanguage(language);
}

void Theme::setLanguage(TransferLanguage language)
{
    QFont font = QApplication::font();
    font.setFamilies(familiesFor(language));
    // Widgets that choose no font of their own get the body size.
    font.setPixelSize(pixelSize(TextStyle::body));
    QApplication::setFont(font);
}

} // namespace vantrel
