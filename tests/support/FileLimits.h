#pragma once
// Conditions of the file system that make writes fail as a user meets them,
// each lasting as long as the object that started it.
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Refuses new files to this process for the rest of its life (Landlock),
// anywhere but beneath `allowed`: unlike permission bits, nothing the
// process does, a chmod of its own folders included, can lift it, so it
// holds for an ordinary user as `chattr +i` does for root. Call it in a
// child process only. False where the system has no Landlock.
inline bool AllowNewFilesOnlyIn(const std::vector<std::filesystem::path>& allowed) {
    struct landlock_ruleset_attr attr {};
    attr.handled_access_fs = LANDLOCK_ACCESS_FS_MAKE_REG;
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0) return false;
    bool ruled = true;
    for (const auto& folder : allowed) {
        struct landlock_path_beneath_attr rule {};
        rule.allowed_access = LANDLOCK_ACCESS_FS_MAKE_REG;
        rule.parent_fd = ::open(folder.c_str(), O_PATH | O_CLOEXEC | O_DIRECTORY);
        ruled = ruled && rule.parent_fd >= 0 &&
                ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
        if (rule.parent_fd >= 0) ::close(rule.parent_fd);
    }
    const bool restricted = ruled && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                            ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return restricted;
}

// Makes the system call `call` fail with `error` in this process for the
// rest of its life (only where its second argument is `secondArgument`,
// when one is given), as a disk that reports an error, or a file system
// without locks, makes it fail: a system-call filter, which nothing the
// process does can lift. Call it in a child process only. False where the
// system lets no process filter its calls.
inline bool FailSystemCall(long call, int error, std::optional<uint32_t> secondArgument = std::nullopt) {
    std::vector<sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(call), 0, uint8_t(secondArgument ? 3 : 1))};
    if (secondArgument) {
        // The argument's low 32 bits.
        const uint32_t low = offsetof(seccomp_data, args[1]) + (std::endian::native == std::endian::big ? 4 : 0);
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *secondArgument, 0, 1));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (uint32_t(error) & SECCOMP_RET_DATA)));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{uint16_t(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
