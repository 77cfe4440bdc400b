#pragma once
// A file of the program's own, made under a name of its own beside others
// (a document being built before it takes its name) and held for as long
// as the object lives.
//
// The name is `prefix`, a random part and `suffix`; the file is made
// exclusively, so two makers (two launches racing, on this machine or on
// another one sharing the folder) never get the same file. The hold is an
// open-file-description lock on one byte that SQLite never locks, so it
// stands beside SQLite's own locking of the file; the kernel lets go of it
// when the object closes the file or the process ends, however it ends
// (over a network file system, the server does). A file under that naming
// that nobody holds was therefore left by a maker that ended while using
// it: RemoveUnheld finds those, and only those.
//
// MakeUnnamed makes a file that gets its name only when its maker gives it
// one (a file written for the user, named just before it replaces the
// target), so that a maker ended earlier leaves nothing behind.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/FileDescriptor.h"

namespace platform {

class FolderItem;

class ScratchFile {
public:
    // The length of a name's random part (lower-case hexadecimal digits).
    static constexpr size_t kRandomPartLength = 16;

    // Makes a new, empty file in `folder` and holds it. Nil when none can be
    // made, with the errno value in `error`.
    static std::unique_ptr<ScratchFile> Make(const std::shared_ptr<FolderItem>& folder, const std::string& prefix,
                                             const std::string& suffix, int& error);
    // Makes a new, empty file in `folder` with the permission bits `mode`
    // (less the umask) and holds it, for writing through Descriptor. Where
    // the file system can make a file without a name (O_TMPFILE) it has
    // none until GiveName; elsewhere it is made under its name at once, as
    // Make makes it. Where the file system holds nothing (no locks), the
    // file is used unheld: RemoveUnheld cannot hold it there either, and so
    // removes nothing. Nil when none can be made, with the errno value in
    // `error`.
    static std::unique_ptr<ScratchFile> MakeUnnamed(const std::shared_ptr<FolderItem>& folder,
                                                    const std::string& prefix, const std::string& suffix,
                                                    unsigned mode, int& error);
    // Lets go of the file; the file itself stays (moved into its place, or
    // removed by the maker, before that).
    ~ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // The file under its name; nil while it has none (MakeUnnamed).
    std::shared_ptr<FolderItem> Item() const { return mItem; }
    // The open file, read and written; the hold lasts while it is open.
    int Descriptor() const { return mFile.get(); }
    // Gives a file made without a name its name under the naming (another
    // random part when one is taken); 0 once it has one, else the errno
    // value.
    int GiveName();

    // Calls `remove` for every file in `folder` under the naming of `prefix`
    // and `suffix` that no maker holds, while holding it itself, so that no
    // maker can take it meanwhile.
    static void RemoveUnheld(const std::shared_ptr<FolderItem>& folder, const std::string& prefix,
                             const std::string& suffix,
                             const std::function<void(const std::shared_ptr<FolderItem>&)>& remove);

    // Calls `remove` for the file `name` in `folder`, a fixed name that
    // earlier makers used, when nobody holds it: neither a maker's hold
    // nor any lock of SQLite's on it (the only sign of an earlier maker at
    // work), holding it itself meanwhile.
    static void RemoveUnheldNamed(const std::shared_ptr<FolderItem>& folder, const std::string& name,
                                  const std::function<void(const std::shared_ptr<FolderItem>&)>& remove);

private:
    ScratchFile(std::shared_ptr<FolderItem> item, FileDescriptor file) : mItem(std::move(item)), mFile(std::move(file)) {}
    // Made under its name: held when `requireHold`, else held where the
    // file system allows.
    static std::unique_ptr<ScratchFile> makeNamed(const std::shared_ptr<FolderItem>& folder, const std::string& prefix,
                                                  const std::string& suffix, unsigned mode, bool requireHold,
                                                  int& error);
    std::shared_ptr<FolderItem> mItem;
    // Where and under which naming a file made without a name takes one.
    std::shared_ptr<FolderItem> mFolder;
    std::string mPrefix, mSuffix;
    // The open file that carries the hold; closing it lets go.
    FileDescriptor mFile;
};

}  // namespace platform
