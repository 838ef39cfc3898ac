#pragma once
// The single-instance guard: an exclusive lock on a file named after the guard
// in a private folder of the user, /tmp/vesk-<uid>, the same for every start
// of that user whatever its environment ($XDG_RUNTIME_DIR or $TMPDIR set or
// not). $VESK_INSTANCE_DIR names another folder, for runs kept apart on
// purpose (each test program has its own). The kernel drops the lock with the
// process that holds it, so a copy that ended or crashed never blocks the
// next start.

#include <QString>

namespace vesk::os {

class InstanceGuard {
public:
    InstanceGuard() = default;
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the guard; false when another process holds it. A folder or lock
    // file that cannot be made (or a folder of another user) throws
    // std::system_error.
    bool acquire(const QString& name);
    bool held() const { return fd_ >= 0; }
    void release();

    // Where the lock file of a guard lives.
    static QString lockPath(const QString& name);

private:
    int fd_ = -1;
};

} // namespace vesk::os
