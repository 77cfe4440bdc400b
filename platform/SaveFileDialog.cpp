#include "platform/SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/DialogHooks.h"
#include "platform/QtRuntime.h"

namespace platform {

std::optional<std::string> SaveFileDialog::Show(const std::string& fileType,
                                                const std::string& defaultName) {
    if (const auto& hook = DialogHooks::Installed().saveFile) {
        std::optional<std::string> path;
        if (hook(fileType, defaultName, path)) return path;
    }
    EnsureQtApplication();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    QString filter;
    if (!fileType.empty() && fileType != "????") filter = QString::fromStdString(fileType);
    const QString chosen = QFileDialog::getSaveFileName(
        nullptr, QString(), folder + QLatin1Char('/') + QString::fromStdString(defaultName), filter);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace platform
