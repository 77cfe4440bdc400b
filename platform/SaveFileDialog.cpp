#include "platform/SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {
// The seam's next answer: a path, or an empty optional for cancel.
std::optional<std::optional<std::string>> sNextAnswer;
int sAnsweredCount = 0;
std::string sLastDefaultName;
const bool gRegistered = (TestSeams::RegisterReset([] {
                              sNextAnswer.reset();
                              sAnsweredCount = 0;
                              sLastDefaultName.clear();
                          }),
                          true);
}  // namespace

std::optional<std::string> SaveFileDialog::Show(const std::string& fileType,
                                                const std::string& defaultName) {
    sLastDefaultName = defaultName;
    if (sNextAnswer) {
        std::optional<std::string> answer = *sNextAnswer;
        sNextAnswer.reset();
        ++sAnsweredCount;
        return answer;
    }
    if (TestSeams::TestMode()) {
        TestSeams::ReportFailure("A save dialog was shown without a next answer.");
        return std::nullopt;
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

void SaveFileDialog::SetNextAnswer(const std::string& path) {
    sNextAnswer = std::optional<std::string>(path);
}

void SaveFileDialog::SetNextAnswerCancel() { sNextAnswer = std::optional<std::string>(); }

int SaveFileDialog::AnsweredCount() { return sAnsweredCount; }

std::string SaveFileDialog::LastDefaultName() { return sLastDefaultName; }

}  // namespace platform
