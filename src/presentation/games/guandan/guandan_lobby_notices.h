// What the Guandan lobby says above the tables: a warning when the local
// network is not usable, and that the host takes a seat by itself while
// others pick a free one.
#pragma once

#include "domain/core/local_network_warning.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace vantrel {

class GuandanLobbyNotices : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanLobbyNotices(QWidget *parent = nullptr);

    // The application's local-network warning, in the table's words
    // (Chinese, as the rest of the table); none shows nothing.
    void apply(const std::optional<LocalNetworkWarning> &warning);
    QString warning() const;

private:
    QWidget *_warningPanel;
    QLabel *_warning;
};

} // namespace vantrel
