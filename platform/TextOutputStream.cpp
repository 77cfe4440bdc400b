#include "platform/TextOutputStream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <unistd.h>

namespace platform {

struct TextOutputStream::Impl {
    // The usual way: a temporary file beside the target, renamed over it.
    QSaveFile save;
    // In place: the folder refuses the temporary file, but the existing
    // target may be written.
    QFile direct;
    bool inPlace = false;
    bool error = false;
    bool closed = false;

    QFileDevice& file() { return inPlace ? static_cast<QFileDevice&>(direct) : save; }
};

TextOutputStream::TextOutputStream(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

TextOutputStream::~TextOutputStream() { Close(); }

std::shared_ptr<TextOutputStream> TextOutputStream::Create(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    const QString name = QString::fromStdString(path);
    impl->save.setFileName(name);
    // Unbuffered: QSaveFile notices a failed write only when the write goes
    // straight to the file; a failure while flushing a buffer at commit
    // would go unseen and the short file would replace the target.
    if (!impl->save.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // A folder that refuses new files (permissions, an immutable or
        // protected folder) cannot hold the temporary file. An existing file
        // there that the user may write is then replaced by writing it in
        // place, as Qt's own direct-write fallback does; a write that fails
        // there leaves it short, and is reported like any other.
        const QFileInfo target(name);
        if (!target.isFile() || !target.isWritable()) return nullptr;
        impl->direct.setFileName(name);
        if (!impl->direct.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return nullptr;
        impl->inPlace = true;
    }
    return std::shared_ptr<TextOutputStream>(new TextOutputStream(std::move(impl)));
}

void TextOutputStream::Write(const std::string& text) {
    if (mImpl->closed || mImpl->error) {
        mImpl->error = true;
        return;
    }
    const qint64 size = static_cast<qint64>(text.size());
    if (size == 0) return;
    if (mImpl->file().write(text.data(), size) != size) mImpl->error = true;
}

void TextOutputStream::Close() {
    if (mImpl->closed) return;
    mImpl->closed = true;
    if (mImpl->inPlace) {
        // Synced as the save file would be, so that an error shows now.
        if (::fsync(mImpl->direct.handle()) != 0) mImpl->error = true;
        mImpl->direct.close();
        return;
    }
    if (mImpl->error) {
        mImpl->save.cancelWriting();
        mImpl->save.commit();  // discards the temporary file
        return;
    }
    // commit flushes, syncs and renames; any failure there keeps the target.
    if (!mImpl->save.commit()) mImpl->error = true;
}

bool TextOutputStream::WriteError() const { return mImpl->error; }

}  // namespace platform
