// A card of list rows, each an icon, a text and a chevron that calls its
// action: the narrow layout's game entry and its "me" actions.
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
