#include "platform/SaveFileDialog.h"

#include <QFileDialog>

#include "platform/DialogHooks.h"
#include "platform/MsgBox.h"
#include "platform/PathText.h"
#include "platform/QtRuntime.h"
#include "platform/SpecialFolder.h"

namespace platform {

std::optional<std::string> SaveFileDialog::Show(const std::string& fileType,
                                                const std::string& defaultName) {
    if (const auto& hook = DialogHooks::Installed().saveFile) {
        std::optional<std::string> path;
        if (hook(fileType, defaultName, path)) return path;
    }
    EnsureQtApplication();
    // The dialog opens in the user's Documents folder (made when missing).
    // A folder whose name Qt cannot carry unchanged (not UTF-8) would be
    // another folder there, made anew: the user is told, and the dialog
    // opens in the current folder instead.
    QString start = QString::fromStdString(defaultName);
    const std::string documents = SpecialFolder::DocumentsPath();
    if (const auto folder = PathAsText(documents)) {
        if (SpecialFolder::Documents()) start = *folder + QLatin1Char('/') + start;
    } else if (!documents.empty()) {
        MsgBox("Your Documents folder \u201C" + documents +
               "\u201D has a name that the save dialog cannot show, so the dialog opens in another folder.");
    }
    QString filter;
    if (!fileType.empty() && fileType != "????") filter = QString::fromStdString(fileType);
    const QString chosen = QFileDialog::getSaveFileName(nullptr, QString(), start, filter);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

}  // namespace platform
