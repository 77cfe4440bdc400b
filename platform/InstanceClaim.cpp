#include "platform/InstanceClaim.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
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

// The claim is a plain socket of the C library rather than a socket class
// of a network library: a launch then loads no network code at all.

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

// The address of `name` in the abstract namespace: a leading zero byte,
// then the name, with no terminating zero counted in its length.
struct AbstractAddress {
    sockaddr_un address{};
    socklen_t length = 0;
    explicit AbstractAddress(const QByteArray& name) {
        address.sun_family = AF_UNIX;
        const size_t size = std::min(size_t(name.size()), sizeof address.sun_path - 1);
        std::memcpy(address.sun_path + 1, name.constData(), size);
        length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
    }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// True when the process at the other end of the connected socket runs as
// this user.
bool peerIsThisUser(int descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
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

// A socket watched by the event loop; closing it stops the watching first.
struct Watched {
    int descriptor = -1;
    QSocketNotifier* notifier = nullptr;

    explicit Watched(int fd)
        : descriptor(fd), notifier(new QSocketNotifier(qintptr(fd), QSocketNotifier::Read,
                                                       QCoreApplication::instance())) {}
    void close() {
        if (descriptor < 0) return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
        ::close(descriptor);
        descriptor = -1;
    }
};

// One later launch's connection: its request is read as it comes, answered
// as soon as it is whole, and carried out afterwards from the event loop, so
// that an alert it shows never keeps the later launch waiting.
void serveConnection(int fd, std::shared_ptr<LaterLaunch> later) {
    auto connection = std::make_shared<Watched>(fd);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(connection->notifier, &QSocketNotifier::activated, connection->notifier,
                     [connection, buffer, later] {
        char chunk[4096];
        while (true) {
            const ssize_t got = ::read(connection->descriptor, chunk, sizeof chunk);
            if (got > 0) {
                buffer->append(chunk, qsizetype(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            connection->close();  // the other end went away, or the socket failed
            return;
        }
        QStringList files;
        bool bad = false;
        if (!takeRequest(*buffer, files, bad)) {
            if (bad) connection->close();
            return;
        }
        buffer->clear();
        // Five bytes into a fresh socket's empty send buffer: never partial.
        (void)::send(connection->descriptor, kAnswer.constData(), size_t(kAnswer.size()), MSG_NOSIGNAL);
        connection->close();
        std::vector<std::string> arguments;
        for (const QString& file : files) arguments.push_back(file.toStdString());
        QTimer::singleShot(0, QCoreApplication::instance(), [later, arguments] {
            if (*later) (*later)(arguments);
        });
    });
}

// Serves later launches on the listening socket until the program quits.
void serve(int listening, LaterLaunch laterLaunch) {
    auto later = std::make_shared<LaterLaunch>(std::move(laterLaunch));
    auto listener = std::make_shared<Watched>(listening);
    QObject::connect(listener->notifier, &QSocketNotifier::activated, listener->notifier,
                     [listener, later] {
        while (true) {
            const int fd = ::accept4(listener->descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            if (!peerIsThisUser(fd)) {
                ::close(fd);
                continue;
            }
            serveConnection(fd, later);
        }
    });
    // A process that ends normally takes its claim away with it; one that
    // ends otherwise loses it with its socket.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     listener->notifier, [listener] { listener->close(); });
}

enum class Asked { Answered, NoAnswer, OtherUser };

// Waits until `fd` is ready for `events` or `deadline` passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    while (true) {
        pollfd ready{fd, events, 0};
        const int result = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (result > 0) return true;
        if (result == 0 || errno != EINTR) return false;
    }
}

// Hands the file arguments to the process that holds the name.
Asked askRunning(const QByteArray& name, const QStringList& files) {
    const int fd = newSocket();
    if (fd < 0) return Asked::NoAnswer;
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    const AbstractAddress address(name);
    // A process that holds the name but does not listen yet refuses; one
    // whose queue is full asks to wait: both are asked again later.
    if (::connect(fd, address.get(), address.length) != 0) return Asked::NoAnswer;
    // Our file names go to a process of this user only.
    if (!peerIsThisUser(fd)) return Asked::OtherUser;

    const QByteArray message = request(files);
    QDeadlineTimer writing(1000);
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t wrote = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += wrote;
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, writing)) return Asked::NoAnswer;
        } else {
            return Asked::NoAnswer;
        }
    }

    QDeadlineTimer reading(2500);
    QByteArray answer;
    while (!answer.contains('\n')) {
        char chunk[64];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            answer.append(chunk, qsizetype(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLIN, reading)) return Asked::NoAnswer;
        } else {
            return Asked::NoAnswer;  // closed before answering
        }
    }
    return answer.left(answer.indexOf('\n') + 1) == kAnswer ? Asked::Answered : Asked::NoAnswer;
}

// The socket name that claims the document for this user: the same for
// every path of one file.
QByteArray claimName(const std::string& documentPath) {
    const QString uid = QString::number(::getuid());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData((uid + QLatin1Char('\n') + realPath(QString::fromStdString(documentPath))).toUtf8());
    return "tarvo-" + uid.toLatin1() + '-' + hash.result().toHex();
}

}  // namespace

bool Claim(const std::string& documentPath, const std::vector<std::string>& fileArguments,
           LaterLaunch laterLaunch) {
    if (documentPath.empty()) return true;
    const QByteArray name = claimName(documentPath);
    const AbstractAddress address(name);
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
        const int fd = newSocket();
        if (fd < 0) return true;  // cannot claim at all
        if (::bind(fd, address.get(), address.length) == 0) {
            if (::listen(fd, 64) != 0) {
                ::close(fd);
                return true;
            }
            serve(fd, std::move(laterLaunch));
            return true;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) return true;  // cannot claim at all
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
