// A push button whose label breaks onto more lines, at its words (anywhere
// in a script without blanks), when the button is given less width than the
// label wants on one: a long translation stays whole on a narrow window
// instead of being cut at the button's edge.
#pragma once

#include <QPushButton>

namespace vantrel {

class WrappingButton : public QPushButton
{
    Q_OBJECT

public:
    explicit WrappingButton(QWidget *parent = nullptr);

    // The whole label; what the button shows is it with the line breaks its
    // width needs.
    void setLabel(const QString &label);
    const QString &label() const { return _label; }

    // The label on one line.
    QSize sizeHint() const override;
    // Its longest word on a line.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The button's size around `text`, as a push button measures itself.
    QSize sizeAround(const QString &text) const;
    // The label broken into lines that fit a button `width` wide.
    QString brokenFor(int width) const;
    void showBrokenLabel();

    QString _label;
};

} // namespace vantrel
