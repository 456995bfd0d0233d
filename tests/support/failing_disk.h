/// A disk that fails one chosen write or sync of every SQLite file, as a worn or full disk would:
/// it counts the writes and syncs of the save and its journal, and gives the n-th an error.
/// While one stands it is SQLite's default file system; only one may stand at a time.
#pragma once

#include <sqlite3.h>

#include <cassert>
#include <cstring>
#include <string_view>

namespace wobbletrek::testing {

enum class DiskFault {
    /// The write fails as an input or output error.
    ioError,
    /// The write fails as a full disk.
    full,
    /// The sync fails: the data may not have reached the disk.
    syncError,
};

inline std::string_view faultName(DiskFault fault) {
    switch (fault) {
    case DiskFault::ioError:
        return "write error";
    case DiskFault::full:
        return "full disk";
    case DiskFault::syncError:
        return "sync error";
    }
    return "";
}

class FailingDisk {
public:
    explicit FailingDisk(DiskFault fault = DiskFault::ioError) : fault_(fault) {
        assert(current_ == nullptr);
        current_ = this;
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "wobbletrek-failing-disk";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &FailingDisk::open;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
    ~FailingDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        current_ = nullptr;
    }

    /// Fails the n-th counted call from now on; 0 fails none.
    void failAt(int n) {
        failAt_ = n;
        calls_ = 0;
        failed_ = false;
    }
    /// The calls of the fault's kind (writes, or syncs) counted since `failAt`.
    int calls() const { return calls_; }
    bool failed() const { return failed_; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    bool failsNow(bool sync) {
        if ((fault_ == DiskFault::syncError) != sync)
            return false;
        ++calls_;
        if (failAt_ == 0 || calls_ != failAt_)
            return false;
        failed_ = true;
        return true;
    }

    static File* self(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (current_->failsNow(false))
            return current_->fault_ == DiskFault::full ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        auto* real = self(file)->real();
        return real->pMethods->xWrite(real, data, amount, offset);
    }
    static int sync(sqlite3_file*, int) {
        // The data only needs to reach the file, not the platter: what is tested is what the
        // game keeps and says, and a real sync would make every position cost milliseconds.
        return current_->failsNow(true) ? SQLITE_IOERR_FSYNC : SQLITE_OK;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        File* wrapped = self(file);
        std::memset(&wrapped->base, 0, sizeof(wrapped->base));
        const int code =
            current_->real_->xOpen(current_->real_, name, wrapped->real(), flags, outFlags);
        const sqlite3_io_methods* methods = wrapped->real()->pMethods;
        if (!methods)
            return code;
        // Every other method is the real disk's, called on the real file.
        static sqlite3_io_methods shim;
        shim = *methods;
        shim.xClose = [](sqlite3_file* f) {
            auto* real = self(f)->real();
            const int closed = real->pMethods->xClose(real);
            f->pMethods = nullptr;
            return closed;
        };
        shim.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            auto* real = self(f)->real();
            return real->pMethods->xRead(real, data, amount, offset);
        };
        shim.xWrite = &FailingDisk::write;
        shim.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            auto* real = self(f)->real();
            return real->pMethods->xTruncate(real, size);
        };
        shim.xSync = &FailingDisk::sync;
        shim.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            auto* real = self(f)->real();
            return real->pMethods->xFileSize(real, size);
        };
        shim.xLock = [](sqlite3_file* f, int lock) {
            auto* real = self(f)->real();
            return real->pMethods->xLock(real, lock);
        };
        shim.xUnlock = [](sqlite3_file* f, int lock) {
            auto* real = self(f)->real();
            return real->pMethods->xUnlock(real, lock);
        };
        shim.xCheckReservedLock = [](sqlite3_file* f, int* held) {
            auto* real = self(f)->real();
            return real->pMethods->xCheckReservedLock(real, held);
        };
        shim.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            auto* real = self(f)->real();
            return real->pMethods->xFileControl(real, op, arg);
        };
        shim.xSectorSize = [](sqlite3_file* f) {
            auto* real = self(f)->real();
            return real->pMethods->xSectorSize(real);
        };
        shim.xDeviceCharacteristics = [](sqlite3_file* f) {
            auto* real = self(f)->real();
            return real->pMethods->xDeviceCharacteristics(real);
        };
        // The shared memory and memory-mapped reads are for other journal modes than the save's.
        shim.iVersion = 1;
        wrapped->base.pMethods = &shim;
        return code;
    }

    DiskFault fault_;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    int failAt_ = 0;
    int calls_ = 0;
    bool failed_ = false;
    static inline FailingDisk* current_ = nullptr;
};

} // namespace wobbletrek::testing
