/*
 * Turns a file name into a coloured square with a short caption. The add method paints the tile
 * and centres the caption on it; both colour and caption come from the extension, so a name
 * without a usable one gets the default colour and "FILE". Nothing is stored between calls.
 */
#include "presentation/widgets/file_type_icon.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString FileTypeIcon::extension(const QString &fileName)
{
    // Only the last dot counts: "a.tar.gz" gives "gz", while "report." gives nothing because its
    // dot is the final character.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1)
        return {};
    return fileName.mid(dot + 1).toLower();
}

QString FileTypeIcon::caption(const QString &fileName)
{
    const QString ext = extension(fileName);
    if (ext.isEmpty())
        return u"FILE"_s;
    return ext.toUpper().left(4);
}

QColor FileTypeIcon::color(const QString &fileName)
{
    const QString ext = extension(fileName);
    // The fallback for an unlisted or empty extension. The comparisons below are all lower case
    // and rely on extension() having lowered the name.
    QRgb rgb = 0xFF00264A;
    if (ext == u"pdf")
        rgb = 0xFFEF4444;
    else if (ext == u"ppt" || ext == u"pptx")
        rgb = 0xFFF97316;
    else if (ext == u"doc" || ext == u"docx")
        rgb = 0xFF2563EB;
    else if (ext == u"xls" || ext == u"xlsx")
        rgb = 0xFF16A34A;
    else if (ext == u"zip" || ext == u"rar" || ext == u"7z")
        rgb = 0xFFF59E0B;
    else if (ext == u"jpg" || ext == u"jpeg" || ext == u"png" || ext == u"webp" || ext == u"gif")
        rgb = 0xFF0EA5E9;
    return QColor::fromRgba(rgb);
}

void FileTypeIcon::add(Scene &scene, const QPointF &topLeft, const QString &fileName)
{
    const QRectF tile(topLeft, QSizeF(kSide, kSide));
    scene.box(tile, color(fileName), QColor(), Theme::tileRadius);
    scene.label(tile, caption(fileName), Theme::font(TextStyle::caption, QFont::ExtraBold),
                Qt::white, Qt::AlignCenter);
}

} // namespace vantrel
