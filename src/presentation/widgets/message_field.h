// The composer's text field: one to five lines high, Enter submits and
// Shift+Enter starts a new line, and every paste (keys or the context menu's
// Paste) is handed to the composer, which may paste images instead of text.
#pragma once

#include <QPlainTextEdit>

namespace vantrel {

class MessageField : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 5;

    explicit MessageField(QWidget *parent = nullptr);

    // Replaces the text as a program does: the selection is no longer the
    // user's, so a paste goes to the end.
    void setTextFromOutside(const QString &text);
    // Inserts pasted text over a selection the user made (caret after it),
    // else at the end, in one step.
    void insertPastedText(const QString &text);
    bool hasUserSelection() const { return _userSelection; }
    // Lines of text shown, from 1 to 5.
    int visibleLines() const;
    // The hint shown while the field is empty.
    void setHint(const QString &hint);

Q_SIGNALS:
    void submitted();
    void pasteRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Measure
    {
        int lines = 0;
        qreal height = 0;
    };
    Measure measure() const;
    void fitHeight();

    bool _userSelection = false;
};

// Whether the key press is one of the paste keys the composer takes over.
bool isComposerPasteKey(const QKeyEvent *event);

} // namespace vantrel
