#include "platform/InstanceClaim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"

namespace platform::InstanceClaim {

namespace {

const QByteArray kRequest = "forward\n";
const QByteArray kAnswer = "done\n";

// The user's private runtime folder ($XDG_RUNTIME_DIR, which Qt checks is
// ours and 0700), else the private temporary folder; empty when neither
// can be had.
QString claimFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        if (auto temporary = SpecialFolder::Temporary()) folder = QString::fromStdString(temporary->ShellPath());
    }
    return folder;
}

// Serves later launches: each asks once and is answered once its request
// has been carried out.
void serve(QLocalServer* server, std::function<void()> laterLaunch) {
    QObject::connect(server, &QLocalServer::newConnection, server, [server, laterLaunch] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, laterLaunch] {
                if (!socket->canReadLine()) return;
                const QByteArray request = socket->readLine();
                if (request == kRequest && laterLaunch) laterLaunch();
                socket->write(kAnswer);
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
}

// Asks the running process to come forward; true once it has answered.
bool askRunning(const QString& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(500)) return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(1000)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(3000)) return false;
    }
    return socket.readLine() == kAnswer;
}

}  // namespace

bool Claim(std::function<void()> laterLaunch) {
    const QString folder = claimFolder();
    if (folder.isEmpty()) return true;
    const QString name = QCoreApplication::applicationName();
    const QString base = QDir(folder).filePath(name.isEmpty() ? QStringLiteral("tarvo") : name);
    const QString socketPath = base + QStringLiteral(".socket");

    // The lock lives as long as the process; the system lets it go when the
    // process ends, however it ends, and a lock of a process that no longer
    // runs is stale. Its age alone never makes it stale: a program may run
    // for weeks.
    static QLockFile* lock = nullptr;
    if (!lock) {
        lock = new QLockFile(base + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
    }
    // The running process may be starting (not listening yet) or ending
    // (its lock about to go): try for a few seconds.
    QDeadlineTimer deadline(5000);
    while (true) {
        if (lock->tryLock(0)) {
            // A socket file left by a crashed run is removed first.
            QLocalServer::removeServer(socketPath);
            auto* server = new QLocalServer(QCoreApplication::instance());
            server->setSocketOptions(QLocalServer::UserAccessOption);
            if (server->listen(socketPath)) serve(server, std::move(laterLaunch));
            // A process that ends normally takes its claim away with it.
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, server, [server] {
                server->close();
                lock->unlock();
            });
            return true;
        }
        if (lock->error() != QLockFile::LockFailedError) return true;  // cannot lock there at all
        if (askRunning(socketPath)) return false;
        if (deadline.hasExpired()) return true;
        QThread::msleep(100);
    }
}

}  // namespace platform::InstanceClaim
