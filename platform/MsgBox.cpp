#include "platform/MsgBox.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

#include "platform/Application.h"
#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {
std::vector<std::string> gTexts;
std::vector<std::string> gTitles;
bool gSuppressed = false;
const bool gRegistered = (TestSeams::RegisterReset([] { MsgBoxSeam::Reset(); }), true);
}  // namespace

void MsgBox(const std::string& text) {
    gTexts.push_back(text);
    EnsureQtApplication();
    // The alert is made (not shown) also where it is not shown, so that
    // tests see what it would carry.
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(Application::DisplayName()));
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    gTitles.push_back(box.windowTitle().toStdString());
    if (gSuppressed || TestSeams::TestMode()) return;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "MsgBox (offscreen): %s\n", text.c_str());
        return;
    }
    box.exec();
}

const std::vector<std::string>& MsgBoxSeam::Texts() { return gTexts; }
const std::vector<std::string>& MsgBoxSeam::Titles() { return gTitles; }
void MsgBoxSeam::SetSuppressed(bool suppressed) { gSuppressed = suppressed; }
void MsgBoxSeam::Reset() {
    gTexts.clear();
    gTitles.clear();
    gSuppressed = false;
}

}  // namespace platform
