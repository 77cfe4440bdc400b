#include "platform/URL.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/Application.h"
#include "platform/MsgBox.h"
#include "platform/QtRuntime.h"
#include "platform/SystemHooks.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The alert for an address that did not open, with the address in full so
// that the user can copy it into a browser by hand.
void reportUnopened(const std::string& url, const std::string& cause) {
    MsgBox("The web address could not be opened: " + url + (cause.empty() ? "" : EndOfLine() + cause));
}

// What the desktop's opener tells by its exit status (xdg-open's documented
// statuses).
std::string openerFailure(int status) {
    switch (status) {
        case 1: return "xdg-open did not understand the request.";
        case 2: return "xdg-open found no such file.";
        case 3: return "No program that opens web addresses was found.";
        case 4: return "The program that opens web addresses failed.";
        default: return "xdg-open ended with status " + std::to_string(status) + ".";
    }
}

// Runs the opener and tells the user when it fails: xdg-open with no
// browser to start fails only after it has started, which Qt's own launch
// (started and forgotten) never hears of. A shell between runs the opener
// and writes its exit status to us; the opener's output goes to the
// console as before. When the program quits first (a browser that xdg-open
// keeps running in the foreground), only that shell is ended: the opener
// and the browser are not its to end, and carry on.
void openWatched(const QString& opener, const std::string& url) {
    auto* shell = new QProcess(QCoreApplication::instance());
    shell->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    shell->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(shell, &QProcess::finished, shell, [shell, url](int, QProcess::ExitStatus how) {
        shell->deleteLater();
        const QByteArray said = shell->readAllStandardOutput().trimmed();
        bool read = false;
        const int status = said.toInt(&read);
        // A shell that was ended tells nothing about the opener.
        if (how != QProcess::NormalExit || !read || status == 0) return;
        Dispatch([&] { reportUnopened(url, openerFailure(status)); });
    });
    QObject::connect(shell, &QProcess::errorOccurred, shell, [shell, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        shell->deleteLater();
        Dispatch([&] { reportUnopened(url, "xdg-open could not be started."); });
    });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, shell, [shell] {
        shell->disconnect();
        shell->kill();
        shell->waitForFinished(1000);
    });
    const QString address = QUrl(QString::fromStdString(url)).toString(QUrl::FullyEncoded);
    shell->start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" >&2; echo $?"), opener, address});
}

}  // namespace

void ShowURL(const std::string& url) {
    if (const auto& hook = SystemHooks::Installed().showURL) {
        if (hook(url)) return;
    }
    EnsureQtApplication();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        openWatched(opener, url);
        return;
    }
    // No xdg-open: Qt's own ways ($BROWSER, the desktop's tools), which
    // answer false when they find none. Qt then also prints that it found
    // no browser; the alert tells the user, so that line is not printed.
    const QUrl address(QString::fromStdString(url));
    bool opened = false;
    {
        QuietQtWarning toldByAlert("Unable to detect a web browser to launch '" +
                                   address.toString().toStdString() + "'");
        opened = QDesktopServices::openUrl(address);
    }
    if (!opened) reportUnopened(url, "No program that opens web addresses was found (xdg-open is missing).");
}

std::string EncodeURLComponent(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace platform
