// Plain text wrapped to at most a few lines, the last one cut with an
// ellipsis when the text goes on. It is as tall as the lines it shows at
// its width, so a layout never sizes it for a width it does not have.
#pragma once

#include <QWidget>

namespace vantrel {

class LineLimitedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit LineLimitedLabel(int maxLines, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return _full; }
    // What shows at the current width.
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _maxLines;
    QString _full;
};

// The text as it shows in `width` pixels of `font`: at most `maxLines`
// wrapped lines joined by line feeds, the last cut with an ellipsis when
// more would follow.
QString limitToLines(const QString &text, const QFont &font, int width, int maxLines);

} // namespace vantrel
