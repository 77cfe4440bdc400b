#include "platform/InstanceClaim.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace platform::InstanceClaim {

namespace {

// A request: its length (4 bytes, big-endian), then the magic word and the
// later launch's file arguments as a QDataStream. The answer is one line.
const QString kRequestMagic = QStringLiteral("tarvo-open");
const QByteArray kAnswer = "done\n";
// Fixed, so that builds over other Qt versions understand each other.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// More than any command line holds: a longer request is not ours.
constexpr quint32 kMaxRequest = 4u << 20;

// The document's path with every link followed. A document not made yet
// is its folder's real path and its name, so the launch that creates it
// and a launch that finds it agree.
QString realPath(const QString& path) {
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty()) return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// True when the process at the other end of the connected socket runs as
// this user.
bool peerIsThisUser(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == ::getuid();
}

QByteArray request(const QStringList& files) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kRequestMagic << files;
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << quint32(body.size());
    return message + body;
}

// Reads a complete request out of `buffer`: true with the files once it is
// whole; false while more is to come. `bad` is set when it is not a request.
bool takeRequest(QByteArray& buffer, QStringList& files, bool& bad) {
    if (buffer.size() < 4) return false;
    quint32 length = 0;
    QDataStream(buffer) >> length;
    if (length > kMaxRequest) {
        bad = true;
        return false;
    }
    if (quint32(buffer.size()) - 4 < length) return false;
    QDataStream in(buffer.mid(4, qsizetype(length)));
    in.setVersion(kStreamVersion);
    QString magic;
    in >> magic >> files;
    bad = in.status() != QDataStream::Ok || magic != kRequestMagic;
    return !bad;
}

// Serves later launches: each is answered as soon as its request is read,
// and the request is carried out afterwards from the event loop, so that an
// alert it shows never keeps the later launch waiting.
void serve(QLocalServer* server, LaterLaunch laterLaunch) {
    auto later = std::make_shared<LaterLaunch>(std::move(laterLaunch));
    QObject::connect(server, &QLocalServer::newConnection, server, [server, later] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, later, buffer] {
                buffer->append(socket->readAll());
                QStringList files;
                bool bad = false;
                if (!takeRequest(*buffer, files, bad)) {
                    if (bad) socket->abort();
                    return;
                }
                buffer->clear();
                socket->write(kAnswer);
                socket->flush();
                socket->disconnectFromServer();
                std::vector<std::string> arguments;
                for (const QString& file : files) arguments.push_back(file.toStdString());
                QTimer::singleShot(0, QCoreApplication::instance(), [later, arguments] {
                    if (*later) (*later)(arguments);
                });
            });
        }
    });
}

enum class Asked { Answered, NoAnswer, OtherUser };

// Hands the file arguments to the process that holds the name.
Asked askRunning(const QString& name, const QStringList& files) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name);
    if (!socket.waitForConnected(500)) return Asked::NoAnswer;
    // Our file names go to a process of this user only.
    if (!peerIsThisUser(socket.socketDescriptor())) return Asked::OtherUser;
    socket.write(request(files));
    if (!socket.waitForBytesWritten(1000)) return Asked::NoAnswer;
    QDeadlineTimer deadline(2500);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return Asked::NoAnswer;
        }
    }
    return socket.readLine() == kAnswer ? Asked::Answered : Asked::NoAnswer;
}

// The socket name that claims the document for this user: the same for
// every path of one file.
QString claimName(const std::string& documentPath) {
    const QString uid = QString::number(::getuid());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData((uid + QLatin1Char('\n') + realPath(QString::fromStdString(documentPath))).toUtf8());
    return QStringLiteral("tarvo-") + uid + QLatin1Char('-') + QString::fromLatin1(hash.result().toHex());
}

}  // namespace

bool Claim(const std::string& documentPath, const std::vector<std::string>& fileArguments,
           LaterLaunch laterLaunch) {
    if (documentPath.empty()) return true;
    const QString name = claimName(documentPath);
    QStringList files;
    for (const std::string& file : fileArguments) {
        const QString argument = QString::fromStdString(file);
        // Absolute against this launch's folder: the running process works
        // in another one. An empty argument stays as it is.
        files << (argument.isEmpty() ? argument : QDir::current().absoluteFilePath(argument));
    }

    // The running process may be starting (not listening yet) or ending
    // (its name about to go): try for a few seconds.
    QDeadlineTimer deadline(4000);
    while (true) {
        auto* server = new QLocalServer(QCoreApplication::instance());
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server->listen(name)) {
            serve(server, std::move(laterLaunch));
            // A process that ends normally takes its claim away with it;
            // one that ends otherwise loses it with its socket.
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, server,
                             [server] { server->close(); });
            return true;
        }
        const auto error = server->serverError();
        delete server;
        if (error != QAbstractSocket::AddressInUseError) return true;  // cannot claim at all
        switch (askRunning(name, files)) {
            case Asked::Answered: return false;
            case Asked::OtherUser: return true;  // the name is not ours to have
            case Asked::NoAnswer: break;
        }
        if (deadline.hasExpired()) return true;
        QThread::msleep(100);
    }
}

}  // namespace platform::InstanceClaim
