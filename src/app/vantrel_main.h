// The application library's start-up: the stores, the alert presenter and
// notifier, the application controller (started without waiting), the launch
// inputs, the version text, the market-region source, the mini-app install
// controller and the root view, in that order.
#pragma once

#include "app/vantrel_app.h"

#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vantrel {

struct VantrelMainOptions
{
    // The command-line arguments after the program's name.
    QStringList arguments;
    // The window's content: the root view goes inside it, and everything made
    // here lives as long as it does.
    QWidget *content = nullptr;
    // The chat dashboard unless another builder is given.
    DashboardBuilder dashboardBuilder;
    // Called once the root view is in place.
    std::function<void(VantrelApp *)> rootViewReady;
};

// Completes once the root view runs.
QCoro::Task<void> vantrelMain(VantrelMainOptions options);

} // namespace vantrel
