/*
 * Keeps one network manager per calling thread and ties its lifetime to that thread or to the
 * application.
 */
#include "infrastructure/peer/peer_network_manager.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

namespace vantrel {

QNetworkAccessManager &peerNetworkManager()
{
    // QPointer turns null when the manager is deleted, so a later call on this thread makes a new
    // one instead of returning a dangling reference.
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager;
        // LAN calls never go through a proxy named by the environment.
        manager->setProxy(QNetworkProxy::NoProxy);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QCoreApplication *application = QCoreApplication::instance();
        // A QObject's parent must live in the same thread, so a manager made on another thread
        // hangs on that thread's finished signal instead.
        if (application && QThread::currentThread() == application->thread())
            manager->setParent(application);
        else
            QObject::connect(QThread::currentThread(), &QThread::finished, manager,
                             &QObject::deleteLater);
    }
    return *manager;
}

} // namespace vantrel
