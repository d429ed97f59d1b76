// A card of list rows, each an icon, a text (with an optional subtitle) and a
// chevron that calls its action: the narrow layout's game entry and its "me"
// actions, and the choices of the launch files dialog. A disabled row is
// dimmed and ignores taps.
#pragma once

#include "presentation/dashboard/fitted_scene_widget.h"
#include "presentation/kit/icons.h"

#include <functional>

namespace vantrel {

class DashboardActionCard : public FittedSceneWidget
{
    Q_OBJECT

public:
    struct Row
    {
        IconKind icon = IconKind::none;
        QString text;
        std::function<void()> onTap;
        QString subtitle;
        bool enabled = true;
    };

    explicit DashboardActionCard(QWidget *parent = nullptr);
    void apply(QList<Row> rows);
    const QList<Row> &rows() const { return _rows; }

protected:
    Scene buildScene(int width) const override;

private:
    QList<Row> _rows;
    bool _applied = false;
};

} // namespace vantrel
