#include "platform/MsgBox.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

#include "platform/Application.h"
#include "platform/BusyPause.h"
#include "platform/DialogHooks.h"
#include "platform/QtRuntime.h"

namespace platform {

void MsgBox(const std::string& text) {
    EnsureQtApplication();
    // The alert is made before anything else, so that a hook sees the text
    // and the title it carries.
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(Application::DisplayName()));
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    const BusyPause notBusyMeanwhile;
    if (const auto& hook = DialogHooks::Installed().alert) {
        if (hook(box.text().toStdString(), box.windowTitle().toStdString())) return;
    }
    if (const auto& run = DialogHooks::Installed().runAlert; run && run(box)) return;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::fprintf(stderr, "MsgBox (offscreen): %s\n", text.c_str());
        return;
    }
    box.exec();
}

}  // namespace platform
