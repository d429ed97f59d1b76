// The host's file-selection dialogs. Each gives nothing (or an empty list)
// when the user closes the dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vantrel {

class PlatformFileDialogs
{
public:
    virtual ~PlatformFileDialogs() = default;
    virtual QCoro::Task<QStringList> chooseFiles(QWidget *parent, QString title) = 0;
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QWidget *parent, QString title) = 0;
    // `confirmText` labels the accepting button (the toolkit's own when empty).
    virtual QCoro::Task<std::optional<QString>> chooseSaveLocation(QWidget *parent, QString title,
                                                                   QString suggestedName,
                                                                   QString confirmText) = 0;
};

} // namespace vantrel
