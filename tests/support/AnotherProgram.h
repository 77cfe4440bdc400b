#pragma once
// A write into a database file by another program: the sqlite3 shell, run as
// a process of its own. (A process forked from the test would carry this
// process's SQLite book-keeping of the file's locks along and meet them,
// not the locks the system holds.)
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

enum class OtherWrite { Written, Busy, Failed };

// Runs `statement` (one that writes, with no double quote in it) on the file
// at `path` from the sqlite3 shell, waiting at most 50 ms for a lock.
inline OtherWrite WriteFromAnotherProgram(const std::string& path, const std::string& statement) {
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    FILE* shell = ::popen(("sqlite3 " + quoted + " '.timeout 50' \"" + statement + "\" 2>&1").c_str(), "r");
    if (!shell) return OtherWrite::Failed;
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, shell)) said += buffer;
    const int status = ::pclose(shell);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.empty()) return OtherWrite::Written;
    return said.find("database is locked") != std::string::npos ? OtherWrite::Busy : OtherWrite::Failed;
}

}  // namespace testsupport
