#include "platform/MsgBox.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {
std::vector<std::string> gTexts;
bool gSuppressed = false;
const bool gRegistered = (TestSeams::RegisterReset([] { MsgBoxSeam::Reset(); }), true);
}  // namespace

void MsgBox(const std::string& text) {
    gTexts.push_back(text);
    if (gSuppressed || TestSeams::TestMode()) return;
    EnsureQtApplication();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "MsgBox (offscreen): %s\n", text.c_str());
        return;
    }
    QMessageBox box;
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

const std::vector<std::string>& MsgBoxSeam::Texts() { return gTexts; }
void MsgBoxSeam::SetSuppressed(bool suppressed) { gSuppressed = suppressed; }
void MsgBoxSeam::Reset() {
    gTexts.clear();
    gSuppressed = false;
}

}  // namespace platform
