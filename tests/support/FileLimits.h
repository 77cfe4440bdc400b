#pragma once
// Conditions of the file system that make writes fail as a user meets them,
// each lasting as long as the object that started it.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

// Files may not grow past the limit while this lives: a write past it fails
// as on a full disk (the signal the kernel would send is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = mSaved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit mSaved;
    void (*mHandler)(int);
};

// A folder (made if missing) that refuses new files while this lives; files
// already in it stay writable. Permission bits do not stop root, so under
// root the folder is made immutable instead; `refuses` says whether that
// worked.
struct RefusingFolder {
    std::filesystem::path dir;
    bool refuses = false;
    explicit RefusingFolder(std::filesystem::path folder) : dir(std::move(folder)) {
        namespace fs = std::filesystem;
        fs::create_directories(dir);
        if (geteuid() == 0) {
            refuses = std::system(("chattr +i '" + dir.string() + "' 2>/dev/null").c_str()) == 0;
        } else {
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
            refuses = true;
        }
    }
    ~RefusingFolder() {
        namespace fs = std::filesystem;
        if (geteuid() == 0) {
            if (refuses) std::system(("chattr -i '" + dir.string() + "'").c_str());
        } else {
            fs::permissions(dir, fs::perms::owner_all);
        }
    }
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;
};
