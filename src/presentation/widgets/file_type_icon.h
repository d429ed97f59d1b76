// The coloured tile that stands for a file by its extension.
#pragma once

#include "presentation/kit/painted_scene.h"

namespace vantrel {

class FileTypeIcon
{
public:
    static constexpr qreal kSide = 44;

    // The lower-cased text after the last "." of the name; empty without a
    // dot or when the name ends with one.
    static QString extension(const QString &fileName);
    // The upper-cased extension cut to four characters, or "FILE".
    static QString caption(const QString &fileName);
    static QColor color(const QString &fileName);

    static void add(Scene &scene, const QPointF &topLeft, const QString &fileName);
};

} // namespace vantrel
