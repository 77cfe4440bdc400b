#include "platform/SaveFileDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <vector>

#include "platform/DialogHooks.h"
#include "platform/MsgBox.h"
#include "platform/PathText.h"
#include "platform/QtRuntime.h"
#include "platform/SpecialFolder.h"
#include "platform/TextOutputStream.h"

namespace platform {

namespace {

// The files SQLite keeps beside a database: its rollback journal, its
// write-ahead log and the log's shared-memory index.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// Where a file lies: the folder (by identity, links followed, so that every
// path to the folder gives the same place) and its name in it.
struct Place {
    FileIdentity folder;
    std::string name;
    bool operator==(const Place& other) const { return folder.SameFileAs(other.folder) && name == other.name; }
};

Place placeOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {FileIdentity::Of("."), path};
    return {FileIdentity::Of(slash == 0 ? "/" : path.substr(0, slash)), path.substr(slash + 1)};
}

std::string quoted(const std::string& path) { return "\u201C" + path + "\u201D"; }

// What the dialog's exec answers when a dialog of the desktop's own took a
// name that was refused: it has closed already, and is shown again.
constexpr int kShowAgain = 2;

// The real dialog: a name that is the document or a database is refused
// before anything else, the question whether to replace an existing file
// included, and the dialog stays open for another name.
class DocumentRefusingDialog : public QFileDialog {
public:
    DocumentRefusingDialog(const QString& start, const QString& filter, const SaveFileDialog::Document& document)
        : QFileDialog(nullptr, QString(), start, filter), mDocument(document) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }

    void accept() override {
        const QStringList files = selectedFiles();
        // A folder typed in is opened by the dialog, not saved to.
        if (files.size() == 1 && !QFileInfo(files.front()).isDir()) {
            if (const auto refusal =
                    SaveFileDialog::Refusal(QFile::encodeName(files.front()).toStdString(), mDocument)) {
                MsgBox(*refusal);
                // A dialog of the desktop's own (Qt's widgets then stay off
                // the screen) has closed itself: it is shown anew.
                if (testAttribute(Qt::WA_DontShowOnScreen)) done(kShowAgain);
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    SaveFileDialog::Document mDocument;
};

// The refusal of a target that is the document, by any path to it, or one
// of SQLite's files beside it; nothing for any other target.
std::optional<std::string> documentRefusal(const std::string& target, const SaveFileDialog::Document& document) {
    if (document.path.empty()) return std::nullopt;
    // The document as named, and the file its path leads to (SQLite keeps
    // its journal beside the file a symbolic link leads to).
    std::vector<std::string> documentPaths{document.path};
    const std::string resolved = TextOutputStream::Target(document.path);
    if (resolved != document.path) documentPaths.push_back(resolved);

    const FileIdentity chosen = FileIdentity::Of(target);
    const Place written = placeOf(TextOutputStream::Target(target));
    for (const std::string& path : documentPaths) {
        if (chosen.SameFileAs(document.file) || chosen.SameFileAs(FileIdentity::Of(path)) ||
            written == placeOf(path)) {
            if (target == document.path)
                return quoted(target) + " is Tarvo's document, which holds your trips.";
            return quoted(target) + " is Tarvo's document " + quoted(document.path) +
                   " under another name, which holds your trips.";
        }
        for (const char* companion : kCompanions) {
            const std::string beside = path + companion;
            if (chosen.SameFileAs(FileIdentity::Of(beside)) || written == placeOf(beside))
                return quoted(target) + " is part of Tarvo's document " + quoted(document.path) +
                       ": SQLite keeps it beside the document, which holds your trips.";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SaveFileDialog::Refusal(const std::string& target, const Document& document) {
    if (target.empty()) return std::nullopt;
    const std::string tail = " Nothing was saved: choose another name.";
    if (const auto refusal = documentRefusal(target, document)) return *refusal + tail;
    // Looked at only once the target is known not to be the document: it is
    // opened to be read, and closing it would end SQLite's locks on the
    // document.
    if (TextOutputStream::IsDatabase(target))
        return quoted(target) + " is a database, perhaps Tarvo's document or a copy of it, which may hold your trips." +
               tail;
    return std::nullopt;
}

std::optional<std::string> SaveFileDialog::Show(const std::string& fileType, const std::string& defaultName,
                                                const Document& document) {
    const DialogHooks::Hooks& hooks = DialogHooks::Installed();
    if (hooks.saveFile) {
        std::optional<std::string> path;
        if (hooks.saveFile(fileType, defaultName, path)) {
            if (!path) return std::nullopt;
            if (const auto refusal = Refusal(*path, document)) {
                MsgBox(*refusal);
                return std::nullopt;
            }
            return path;
        }
    }
    EnsureQtApplication();
    // The dialog opens in the user's Documents folder (made when missing).
    // A folder whose name Qt cannot carry unchanged (not UTF-8) would be
    // another folder there, made anew: the user is told, and the dialog
    // opens in the current folder instead.
    QString start = QString::fromStdString(defaultName);
    const std::string documents = SpecialFolder::DocumentsPath();
    if (const auto folder = PathAsText(documents)) {
        if (SpecialFolder::Documents()) start = *folder + QLatin1Char('/') + start;
    } else if (!documents.empty()) {
        MsgBox("Your Documents folder \u201C" + documents +
               "\u201D has a name that the save dialog cannot show, so the dialog opens in another folder.");
    }
    QString filter;
    if (!fileType.empty() && fileType != "????") filter = QString::fromStdString(fileType);
    DocumentRefusingDialog dialog(start, filter, document);
    for (;;) {
        const int result = hooks.runSaveDialog ? hooks.runSaveDialog(dialog) : dialog.exec();
        if (result == kShowAgain) continue;
        if (result != QDialog::Accepted) return std::nullopt;
        const QString chosen = dialog.selectedFiles().value(0);
        if (chosen.isEmpty()) return std::nullopt;
        const std::string path = QFile::encodeName(chosen).toStdString();
        // Should a dialog have taken the name without asking the one above,
        // the refusal is told here, and the dialog shown again.
        if (const auto refusal = Refusal(path, document)) {
            MsgBox(*refusal);
            continue;
        }
        return path;
    }
}

}  // namespace platform
