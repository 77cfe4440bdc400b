#include "platform/InstanceClaim.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"

namespace platform::InstanceClaim {

namespace {

namespace fs = std::filesystem;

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

// Paths here are bytes, as the system names the files: a name that is not
// UTF-8 keeps its bytes (Qt's paths are text, which would turn such a byte
// into U+FFFD: the file would not be found, and names that differ only in
// such a byte would share one claim).

// The path made absolute against the current folder.
std::string absolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? path : (current / path).string();
}

// The document's path with every link followed. A document not made yet
// is its folder's real path and its name, so the launch that creates it
// and a launch that finds it agree.
std::string realPath(const std::string& path) {
    const fs::path absolute(absolutePath(path));
    std::error_code error;
    const fs::path canonical = fs::canonical(absolute, error);
    if (!error) return canonical.string();
    const fs::path folder = fs::canonical(absolute.parent_path(), error);
    if (!error) return (folder / absolute.filename()).string();
    return absolute.lexically_normal().string();
}

QByteArray pathBytes(const std::string& text) { return QByteArray(text.data(), qsizetype(text.size())); }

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

// The magic word as it opens a request's body: its length in bytes, then
// its UTF-16 units.
QByteArray magicBytes() {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kRequestMagic;
    return bytes;
}

quint32 bigEndian32(const char* bytes) {
    return quint32(uchar(bytes[0])) << 24 | quint32(uchar(bytes[1])) << 16 | quint32(uchar(bytes[2])) << 8 |
           quint32(uchar(bytes[3]));
}

// Reads a complete request out of `buffer`: true with the files once it is
// whole; false while more is to come. `bad` is set when it is not a request.
// What has come is judged as it comes, in the order it comes: the length,
// the magic word byte by byte, then the number of files against the bytes
// the length leaves for them (each file takes four at least), so that
// something that is not a request is cut off at its first wrong byte, and
// no count is ever trusted beyond what the message can hold.
bool takeRequest(QByteArray& buffer, QStringList& files, bool& bad) {
    if (buffer.size() < 4) return false;
    const quint32 length = bigEndian32(buffer.constData());
    static const QByteArray magic = magicBytes();
    const quint32 head = quint32(magic.size()) + 4;  // the magic word and the count
    if (length > kMaxRequest || length < head) {
        bad = true;
        return false;
    }
    const QByteArrayView body = QByteArrayView(buffer).sliced(4, std::min(buffer.size() - 4, qsizetype(length)));
    const qsizetype magicCome = std::min(body.size(), magic.size());
    if (std::memcmp(body.data(), magic.constData(), size_t(magicCome)) != 0) {
        bad = true;
        return false;
    }
    if (quint32(body.size()) < head) return false;
    if (bigEndian32(body.data() + magic.size()) > (length - head) / 4) {
        bad = true;
        return false;
    }
    if (quint32(body.size()) < length) return false;
    QDataStream in(body.toByteArray());
    in.setVersion(kStreamVersion);
    QString word;
    in >> word >> files;
    bad = in.status() != QDataStream::Ok || word != kRequestMagic;
    return !bad;
}

// A socket the claim watches. The event loop serves it when it is ready;
// while long work keeps the event loop from running (platform/Busy.h), the
// work's ticks serve it (AnswerWaiting), so that a later launch is never
// kept waiting. Closing it stops the watching first.
struct Watched {
    FileDescriptor descriptor;
    QSocketNotifier* notifier = nullptr;
    // What is done when the socket may be ready (it never blocks: every
    // socket here is non-blocking). Set once, by watch().
    std::function<void()> serve;

    explicit Watched(FileDescriptor socket)
        : descriptor(std::move(socket)),
          notifier(new QSocketNotifier(qintptr(descriptor.get()), QSocketNotifier::Read,
                                       QCoreApplication::instance())) {}
    void close() {
        if (!descriptor) return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
        descriptor.close();
    }
};

// Every socket watched, for AnswerWaiting (main thread only).
std::vector<std::weak_ptr<Watched>>& watchedSockets() {
    static std::vector<std::weak_ptr<Watched>> all;
    return all;
}

// Watches `socket`, served by `serve` (given the socket) until it is closed;
// the notifier's connection keeps it alive until then.
std::shared_ptr<Watched> watch(FileDescriptor socket, std::function<void(Watched&)> serve) {
    auto watched = std::make_shared<Watched>(std::move(socket));
    Watched* raw = watched.get();
    watched->serve = [raw, serve = std::move(serve)] {
        if (raw->descriptor) serve(*raw);
    };
    QObject::connect(watched->notifier, &QSocketNotifier::activated, watched->notifier,
                     [watched] { watched->serve(); });
    auto& all = watchedSockets();
    std::erase_if(all, [](const std::weak_ptr<Watched>& w) { return w.expired(); });
    all.push_back(watched);
    return watched;
}

// One later launch's connection: its request is read as it comes, answered
// as soon as it is whole, and carried out afterwards from the event loop, so
// that an alert it shows never keeps the later launch waiting.
void serveConnection(FileDescriptor socket, std::shared_ptr<LaterLaunch> later) {
    auto buffer = std::make_shared<QByteArray>();
    watch(std::move(socket), [buffer, later](Watched& connection) {
        char chunk[4096];
        while (true) {
            const ssize_t got = ::read(connection.descriptor.get(), chunk, sizeof chunk);
            if (got > 0) {
                buffer->append(chunk, qsizetype(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            connection.close();  // the other end went away, or the socket failed
            return;
        }
        QStringList files;
        bool bad = false;
        if (!takeRequest(*buffer, files, bad)) {
            if (bad) connection.close();
            return;
        }
        buffer->clear();
        // Five bytes into a fresh socket's empty send buffer: never partial.
        (void)::send(connection.descriptor.get(), kAnswer.constData(), size_t(kAnswer.size()), MSG_NOSIGNAL);
        connection.close();
        std::vector<std::string> arguments;
        for (const QString& file : files) arguments.push_back(file.toStdString());
        // Posted: never run from inside the work that served it.
        QTimer::singleShot(0, QCoreApplication::instance(), [later, arguments] {
            if (*later) (*later)(arguments);
        });
    });
}

// Serves later launches on the listening socket until the program quits
// or `close` is called on what it gives.
std::shared_ptr<Watched> serve(FileDescriptor listening, std::shared_ptr<LaterLaunch> later) {
    auto listener = watch(std::move(listening), [later](Watched& listening) {
        while (listening.descriptor) {
            FileDescriptor accepted(
                ::accept4(listening.descriptor.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!accepted) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            if (peerIsThisUser(accepted.get())) serveConnection(std::move(accepted), later);
        }
    });
    // A process that ends normally takes its claim away with it; one that
    // ends otherwise loses it with its socket.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     listener->notifier, [listener] { listener->close(); });
    return listener;
}

// What asking the holder of a name gave.
enum class Asked {
    Answered,   // it took the file arguments
    OtherUser,  // the name is held by a process of another user
    Gone,       // it refused the connection or closed it unanswered: no
                // program there, or one that is ending
    Silent,     // it took the connection but gave no answer in time
};

// Waits until `fd` is ready for `events` or `deadline` passes.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    while (true) {
        pollfd ready{fd, events, 0};
        const int result = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (result > 0) return true;
        if (result == 0 || errno != EINTR) return false;
    }
}

// Hands the file arguments to the process that holds the name, waiting for
// its answer until `deadline`.
Asked askRunning(const QByteArray& name, const QStringList& files, const QDeadlineTimer& deadline) {
    const FileDescriptor socket(newSocket());
    const int fd = socket.get();
    if (fd < 0) return Asked::Gone;
    const AbstractAddress address(name);
    if (::connect(fd, address.get(), address.length) != 0) {
        // A full queue: a listening process that takes no connections.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Asked::Silent;
        return Asked::Gone;
    }
    // Our file names go to a process of this user only.
    if (!peerIsThisUser(fd)) return Asked::OtherUser;

    const QByteArray message = request(files);
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t wrote = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += wrote;
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline)) return Asked::Silent;
        } else {
            return Asked::Gone;
        }
    }
    // A step a test build can stop at: the request is with the running
    // program, its answer not yet read.
    (void)FileHooks::Before(FileHooks::kClaimAsked, std::string(name.constData(), size_t(name.size())));

    QByteArray answer;
    while (!answer.contains('\n')) {
        char chunk[64];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            answer.append(chunk, qsizetype(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLIN, deadline)) return Asked::Silent;
        } else {
            return Asked::Gone;  // closed before answering
        }
    }
    return answer.left(answer.indexOf('\n') + 1) == kAnswer ? Asked::Answered : Asked::Gone;
}

// The socket name of one key of the document, for this user.
QByteArray socketName(const QByteArray& key) {
    const QByteArray uid = QByteArray::number(::getuid());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(uid + '\n' + key);
    return "tarvo-" + uid + '-' + hash.result().toHex();
}

// The key of the file's identity, the same through every path to it; empty
// while there is no file.
QByteArray identityKey(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return {};
    return "file\n" + QByteArray::number(quint64(file.st_dev)) + '\n' + QByteArray::number(quint64(file.st_ino));
}

// The socket name of the file's identity; empty while there is no file.
QByteArray identityName(const std::string& path) {
    const QByteArray key = identityKey(path);
    return key.isEmpty() ? QByteArray() : socketName(key);
}

// The key of the document's place: the identity of its folder (links
// followed), which a bind mount of the folder shares, and its name. Where
// the folder cannot be looked at, its real path stands in.
QByteArray placeKey(const std::string& path) {
    const fs::path real(realPath(path));
    struct stat folder {};
    if (::stat(real.parent_path().c_str(), &folder) != 0) return "path\n" + pathBytes(real.string());
    return "place\n" + QByteArray::number(quint64(folder.st_dev)) + '\n' +
           QByteArray::number(quint64(folder.st_ino)) + '\n' + pathBytes(real.filename().string());
}

// How long a later launch waits for the running process to answer (and for
// a name held by something that refuses it to come free). A stopped program
// or one busy for longer is told to the user.
constexpr int kWaitMilliseconds = 5000;

enum class Taken { Held, Skipped, HandedOver, NotAnswering };

// Takes one name: Held with its listening socket in `listening`, or what
// the process that holds it answered. Skipped: the name cannot be had and
// no program of this user stands behind it.
Taken takeName(const QByteArray& name, const QStringList& files, FileDescriptor& listening) {
    const AbstractAddress address(name);
    // The running process may be starting (not listening yet) or ending
    // (its name about to go): try again until the wait is over.
    const QDeadlineTimer deadline(kWaitMilliseconds);
    while (true) {
        FileDescriptor socket(newSocket());
        if (!socket) return Taken::Skipped;
        if (::bind(socket.get(), address.get(), address.length) == 0) {
            if (::listen(socket.get(), 64) != 0) return Taken::Skipped;
            listening = std::move(socket);
            return Taken::Held;
        }
        const int error = errno;
        socket.close();
        if (error != EADDRINUSE) return Taken::Skipped;
        switch (askRunning(name, files, deadline)) {
            case Asked::Answered: return Taken::HandedOver;
            case Asked::OtherUser: return Taken::Skipped;
            case Asked::Silent:
                if (deadline.hasExpired()) return Taken::NotAnswering;
                break;
            case Asked::Gone:
                if (deadline.hasExpired()) return Taken::Skipped;
                break;
        }
        QThread::msleep(100);
    }
}

// The claim this process holds (main thread only).
struct Held {
    bool claimed = false;
    std::string documentPath;
    std::shared_ptr<LaterLaunch> later;
    QByteArray identity;  // the socket name of the identity held, or empty
    std::shared_ptr<Watched> identityListener;
};

Held& held() {
    static Held claim;
    return claim;
}

// Takes the identity `name` while no one else has it; where a launch that is
// handing over to us holds it for a moment, tries again shortly.
void takeIdentity(const QByteArray& name, int attemptsLeft) {
    Held& claim = held();
    if (!claim.claimed || !claim.identity.isEmpty()) return;
    const AbstractAddress address(name);
    FileDescriptor socket(newSocket());
    if (!socket) return;
    if (::bind(socket.get(), address.get(), address.length) == 0 && ::listen(socket.get(), 64) == 0) {
        claim.identity = name;
        claim.identityListener = serve(std::move(socket), claim.later);
        return;
    }
    const int error = errno;
    socket.close();
    if (error != EADDRINUSE || attemptsLeft <= 0) return;
    QTimer::singleShot(250, QCoreApplication::instance(), [name, attemptsLeft] {
        // Only while the document still has this identity.
        if (identityName(held().documentPath) == name) takeIdentity(name, attemptsLeft - 1);
    });
}

}  // namespace

Outcome Claim(const std::string& documentPath, const std::vector<std::string>& fileArguments,
              LaterLaunch laterLaunch) {
    if (documentPath.empty()) return Outcome::Claimed;
    const std::string path = absolutePath(documentPath);
    QStringList files;
    for (const std::string& file : fileArguments) {
        const QString argument = QString::fromStdString(file);
        // Absolute against this launch's folder: the running process works
        // in another one. An empty argument stays as it is.
        files << (argument.isEmpty() ? argument : QDir::current().absoluteFilePath(argument));
    }

    // Every launch takes the names in the same order, the identity first:
    // two launches racing for one document then never hold one name each
    // while waiting for the other's answer.
    const QByteArray identity = identityName(path);
    std::vector<QByteArray> names;
    if (!identity.isEmpty()) names.push_back(identity);
    names.push_back(socketName(placeKey(path)));

    // The names taken so far are let go on the way out when a running
    // process answers for the document.
    std::vector<std::pair<QByteArray, FileDescriptor>> taken;
    for (const QByteArray& name : names) {
        FileDescriptor listening;
        switch (takeName(name, files, listening)) {
            case Taken::Held: taken.emplace_back(name, std::move(listening)); break;
            case Taken::Skipped: break;
            case Taken::HandedOver: return Outcome::HandedOver;
            case Taken::NotAnswering: return Outcome::NotAnswering;
        }
    }

    Held& claim = held();
    claim.claimed = true;
    claim.documentPath = path;
    claim.later = std::make_shared<LaterLaunch>(std::move(laterLaunch));
    for (auto& [name, listening] : taken) {
        auto listener = serve(std::move(listening), claim.later);
        if (name == identity) {
            claim.identity = name;
            claim.identityListener = listener;
        }
    }
    return Outcome::Claimed;
}

void ClaimDocumentIdentity() {
    Held& claim = held();
    if (!claim.claimed) return;
    // A step a test build can stop at: the document is open (and, after an
    // upgrade, a new file), its identity not yet claimed. Nothing changes
    // on the file system here, so the hook's answer is not asked for.
    (void)FileHooks::Before(FileHooks::kClaimIdentity, claim.documentPath);
    const QByteArray name = identityName(claim.documentPath);
    if (name == claim.identity) return;
    // The file this process answered for is no longer the document.
    if (claim.identityListener) claim.identityListener->close();
    claim.identityListener.reset();
    claim.identity.clear();
    // A launch through another path to the new file may have found it free
    // and be handing over to us by the document's place; it lets go within
    // its wait.
    if (!name.isEmpty()) takeIdentity(name, kWaitMilliseconds / 250 + 4);
}

void AnswerWaiting() {
    // By index: serving a listener adds the connections it accepts, which
    // are served in the same round.
    auto& all = watchedSockets();
    for (size_t i = 0; i < all.size(); ++i) {
        if (auto watched = all[i].lock()) watched->serve();
    }
}

}  // namespace platform::InstanceClaim
