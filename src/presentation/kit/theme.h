// The look of every screen in one place: colours around the brand seed,
// radii, spacing and text styles. Views ask the theme instead of spelling a
// colour or a font size twice.
#pragma once

#include "presentation/texts/transfer_language.h"

#include <QColor>
#include <QFont>

class QApplication;

namespace vantrel {

enum class TextStyle
{
    // 11 px: time labels, tile captions.
    caption,
    // 12 px: sender lines, status lines, hints.
    small,
    // 14 px: message text, field text, buttons.
    body,
    // 14 px semi-bold: list titles, names.
    label,
    // 16 px semi-bold: dialog and panel titles.
    title,
    // 40 px: stickers.
    display,
};

class Theme
{
public:
    // Brand seed: filled buttons, focus outlines, links, progress.
    static QColor brand() { return QColor::fromRgba(0xFF00264A); }
    static QColor onBrand() { return Qt::white; }
    // Brand at a given opacity (0..1), for tints and outgoing borders.
    static QColor brandTint(qreal opacity);

    static QColor surface() { return Qt::white; }
    // Behind lists and cards.
    static QColor background() { return QColor::fromRgba(0xFFF4F6F9); }
    // Placeholders and muted fills.
    static QColor surfaceHighest() { return QColor::fromRgba(0xFFE3E7EC); }
    static QColor mutedSurface() { return QColor::fromRgba(0xFFEEF1F5); }
    static QColor border() { return QColor::fromRgba(0xFFE5E7EB); }

    static QColor text() { return QColor::fromRgba(0xFF111827); }
    static QColor secondaryText() { return QColor::fromRgba(0xFF6B7280); }
    static QColor mutedText() { return QColor::fromRgba(0xFF64748B); }
    static QColor disabledText() { return QColor::fromRgba(0xFFA0A7B1); }

    static QColor error() { return QColor::fromRgba(0xFFBA1A1A); }
    static QColor errorContainer() { return QColor::fromRgba(0xFFFFDAD6); }
    static QColor onErrorContainer() { return QColor::fromRgba(0xFF410002); }

    static QColor outgoingFill() { return QColor::fromRgba(0xFFFFF1CC); }
    static QColor outgoingBorder() { return brandTint(0.22); }
    static QColor incomingFill() { return surface(); }
    static QColor incomingBorder() { return border(); }

    static QColor online() { return QColor::fromRgba(0xFF22C55E); }
    static QColor unread() { return QColor::fromRgba(0xFFFA5151); }
    // The service's status dots while it starts, and the rail's while it is off.
    static QColor starting() { return QColor::fromRgba(0xFFF59E0B); }
    static QColor stopped() { return QColor::fromRgba(0xFFEF4444); }
    static QColor selectedFill() { return QColor::fromRgba(0xFFEAF2FF); }
    static QColor selectedBorder() { return QColor::fromRgba(0xFF5B8DEF); }

    // Radii.
    static constexpr qreal bubbleRadius = 12;
    static constexpr qreal imageRadius = 10;
    static constexpr qreal tileRadius = 8;
    static constexpr qreal cardRadius = 12;
    static constexpr qreal buttonRadius = 12;

    // Spacing steps.
    static constexpr int spaceXs = 4;
    static constexpr int spaceS = 8;
    static constexpr int spaceM = 12;
    static constexpr int spaceL = 16;
    static constexpr int spaceXl = 24;

    static QFont font(TextStyle style);
    // The same style with another weight.
    static QFont font(TextStyle style, QFont::Weight weight);

    // Palette, style, fonts with the CJK and emoji fallbacks for `language`.
    // Called once by the shell (and by tools that render screens).
    static void install(QApplication &app, TransferLanguage language = TransferLanguage::english);
    // Puts the CJK family of the language first (Japanese, Korean and Chinese
    // share code points but not glyph shapes).
    static void setLanguage(TransferLanguage language);
};

} // namespace vantrel
