// A scene widget whose height follows its width: when a new width wraps its
// content to another height, the layout around it is told.
#pragma once

#include "presentation/kit/scene_widget.h"

#include <QResizeEvent>

namespace vantrel {

class FittedSceneWidget : public SceneWidget
{
public:
    using SceneWidget::SceneWidget;

    // Builds the scene again and holds the height it needs at this width.
    void refit()
    {
        refresh();
        holdSceneHeight();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        SceneWidget::resizeEvent(event);
        holdSceneHeight();
    }

private:
    void holdSceneHeight()
    {
        const int needed = int(std::ceil(scene().size.height()));
        if (needed != minimumHeight()) {
            setMinimumHeight(needed);
            updateGeometry();
        }
    }
};

} // namespace vantrel
