// The editor's controls under the canvas: the tools in groups (mode toggle
// and zoom, undo and clear, the six colours, the five tools, the line width)
// on one row, wrapping group by group onto more rows when the window is
// narrow, and under them Close and Send image. It holds no state of its own:
// the editor applies what to show and hears every press.
#pragma once

#include "presentation/kit/icons.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/annotation_stroke.h"

#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vantrel {

class ColorSwatch;
class RoundButton;

class AnnotationBottomBar : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        TransferLanguage language = TransferLanguage::english;
        AnnotationTool tool = AnnotationTool::pen;
        QColor color;
        qreal width = 2;
        bool drawingMode = true;
        bool hasStrokes = false;
        bool exporting = false;
    };

    struct Callbacks
    {
        std::function<void()> onToggleMode;
        std::function<void()> onZoomOut;
        std::function<void()> onZoomIn;
        std::function<void()> onResetZoom;
        std::function<void()> onUndo;
        std::function<void()> onClear;
        std::function<void(const QColor &)> onColor;
        std::function<void(AnnotationTool)> onTool;
        std::function<void(qreal)> onWidth;
        // The width field was submitted or left.
        std::function<void()> onWidthTyped;
        std::function<void()> onClose;
        std::function<void()> onSend;
    };

    explicit AnnotationBottomBar(QWidget *parent = nullptr);

    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    void apply(const Model &model);

    QLineEdit *widthField() const { return _widthField; }
    RoundButton *modeButton() const { return _mode; }
    RoundButton *undoButton() const { return _undo; }
    RoundButton *clearButton() const { return _clear; }
    RoundButton *toolButton(AnnotationTool tool) const;
    ColorSwatch *swatch(int index) const { return _swatches[std::size_t(index)]; }
    RoundButton *widthMenuButton() const { return _widthMenuButton; }
    QLabel *widthLabel() const { return _widthLabel; }
    QPushButton *closeButton() const { return _close; }
    QPushButton *sendButton() const { return _send; }
    // The tools' groups, in rows as wide as the bar.
    QWidget *toolsArea() const { return _toolArea; }
    // The width menu with its entries for the current width.
    QMenu *makeWidthMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RoundButton *iconButton(IconKind icon, std::function<void()> Callbacks::*callback);
    void retranslate(const TransferStrings &strings);

    Callbacks _callbacks;
    Model _model;
    bool _applied = false;
    QWidget *_toolArea = nullptr;
    RoundButton *_mode;
    RoundButton *_zoomOut;
    RoundButton *_zoomIn;
    RoundButton *_resetZoom;
    RoundButton *_undo;
    RoundButton *_clear;
    std::array<ColorSwatch *, kAnnotationColors.size()> _swatches{};
    std::array<RoundButton *, 5> _tools{};
    RoundButton *_widthMenuButton;
    QLabel *_widthFieldLabel;
    QLineEdit *_widthField;
    QLabel *_widthLabel;
    QPushButton *_close;
    QPushButton *_send;
};

} // namespace vantrel
