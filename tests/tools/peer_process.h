// What the namespace test programs share: one JSON event a line on standard
// output, diagnostics as "log" events, JSON commands a line from standard
// input, and an application controller with its stores in a data folder.
#pragma once

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/json.h"

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel::peer_process {

void printJson(const Json &event);
// Installs the message handler that prints diagnostics as "log" events.
void printDiagnosticsAsEvents();
struct ControllerOptions
{
    // Settings of the first start.
    bool lanDiscoveryEnabled = true;
    // Every offered file is taken without asking.
    bool acceptAll = false;
    // The file store in `data` unless given.
    std::shared_ptr<TransferHistoryStore> historyStore;
    // Changes the surroundings the controller gets (call media, for example).
    std::function<void(TransferAppController::Environment &environment)> adjustEnvironment;
};
// A controller whose stores live in `data`; on first start discovery over
// Bluetooth is off and files are received into "<data>/received".
std::unique_ptr<TransferAppController> makeController(const QString &data,
                                                      ControllerOptions options = {});
// Calls `handle` with each JSON line read from standard input; quits the
// application when the input closes.
void readCommands(QCoreApplication &app, std::function<void(const Json &command)> handle);
// Runs the event loop, then, as the program does, delivers what was posted
// when it ended (a history write's resumption), so those waits end and free
// their frames before the controller and the application go.
int execAndFinish(QCoreApplication &app);
// {"event":"ready","id","publicKey","port","endpoint"} or {"event":"startFailed","status"}.
Json startupEvent(const TransferAppController &controller);
// {"event":"groupCall","active","peers":{ID:status}} of the controller's group call.
Json groupCallEvent(const TransferAppController &controller);
// {"event":"heard","hz"}: the tone heard, rounded to 10 Hz; silence is 0.
Json heardEvent(std::optional<double> frequency);
// {"rssKiB","peakKiB","threads","files"}: this process's resident memory now
// and at its peak, threads and open file descriptors now.
Json processStats();
// The peak of processStats counts from now on.
void resetPeakMemory();

} // namespace vantrel::peer_process
