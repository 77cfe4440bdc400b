#include "platform/TextOutputStream.h"

#include <QSaveFile>
#include <QString>

namespace platform {

struct TextOutputStream::Impl {
    QSaveFile file;
    bool error = false;
    bool closed = false;
};

TextOutputStream::TextOutputStream(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

TextOutputStream::~TextOutputStream() { Close(); }

std::shared_ptr<TextOutputStream> TextOutputStream::Create(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->file.setFileName(QString::fromStdString(path));
    // Unbuffered: QSaveFile notices a failed write only when the write goes
    // straight to the file; a failure while flushing a buffer at commit
    // would go unseen and the short file would replace the target.
    if (!impl->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return nullptr;
    return std::shared_ptr<TextOutputStream>(new TextOutputStream(std::move(impl)));
}

void TextOutputStream::Write(const std::string& text) {
    if (mImpl->closed || mImpl->error) {
        mImpl->error = true;
        return;
    }
    const qint64 size = static_cast<qint64>(text.size());
    if (size == 0) return;
    if (mImpl->file.write(text.data(), size) != size) mImpl->error = true;
}

void TextOutputStream::Close() {
    if (mImpl->closed) return;
    mImpl->closed = true;
    if (mImpl->error) {
        mImpl->file.cancelWriting();
        mImpl->file.commit();  // discards the temporary file
        return;
    }
    // commit flushes, syncs and renames; any failure there keeps the target.
    if (!mImpl->file.commit()) mImpl->error = true;
}

bool TextOutputStream::WriteError() const { return mImpl->error; }

}  // namespace platform
