#pragma once
// A read that fails part way through a long list, as on a disk that reports
// an error while the rows are read. SQLite reads a sorted list's rows from
// the document in the query's first step; a list larger than its sort memory
// is spilled into temporary files and read back from them row after row, so
// a read of those files that fails lands between two rows. The reads are
// counted first, on a run that succeeds; the fault then lets half of them go
// and fails the rest, for as long as it lives.
#include <cerrno>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/testing/FileFaults.h"

class PartWayReadFault {
public:
    // SQLite's reads of the file at `path` ("" for its unnamed temporary
    // files) while `run` runs.
    static int CountReads(const std::string& path, const std::function<void()>& run) {
        auto count = std::make_shared<int>(0);
        platform::FileFaults::InstallReadFault([path, count](const std::string& at) {
            if (at == path) ++*count;
            return 0;
        });
        run();
        platform::FileFaults::InstallReadFault(nullptr);
        return *count;
    }

    // Fails the reads of `path` after the first `allowed` (EIO): all of
    // them, or only the next `failing` (an error the disk reports once).
    PartWayReadFault(const std::string& path, int allowed, int failing = std::numeric_limits<int>::max()) {
        platform::FileFaults::InstallReadFault(
            [path, allowed, failing, seen = std::make_shared<int>(0)](const std::string& at) {
                return at == path && ++*seen > allowed && *seen - allowed <= failing ? EIO : 0;
            });
    }
    ~PartWayReadFault() { platform::FileFaults::InstallReadFault(nullptr); }
    PartWayReadFault(const PartWayReadFault&) = delete;
    PartWayReadFault& operator=(const PartWayReadFault&) = delete;
};
