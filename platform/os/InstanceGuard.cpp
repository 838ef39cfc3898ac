#include "os/InstanceGuard.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vesk::os {

namespace {

// One folder per user of the machine, whatever the environment of the start
// says: a copy started from the desktop (XDG_RUNTIME_DIR set) and one started
// from a shell or a job without it, or with another TMPDIR, must meet.
QString lockFolder()
{
    const QString own = qEnvironmentVariable("VESK_INSTANCE_DIR");
    if (!own.isEmpty())
        return own;
    return u"/tmp/vesk-"_qs + QString::number(::getuid());
}

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

InstanceGuard::~InstanceGuard()
{
    release();
}

QString InstanceGuard::lockPath(const QString& name)
{
    QString file = name;
    file.replace(u'/', u'_');
    return lockFolder() + u'/' + file + u".lock";
}

bool InstanceGuard::acquire(const QString& name)
{
    if (held())
        return true;
    const QString folder = lockFolder();
    const QByteArray folderPath = QFile::encodeName(folder);
    if (::mkdir(folderPath.constData(), 0700) != 0 && errno != EEXIST)
        fail("cannot make the folder of the instance lock");
    // A folder of that name made by someone else is not ours to lock in.
    struct stat folderState {};
    if (::lstat(folderPath.constData(), &folderState) != 0)
        fail("cannot inspect the folder of the instance lock");
    if (!S_ISDIR(folderState.st_mode) || folderState.st_uid != ::getuid()) {
        errno = EPERM;
        fail("the folder of the instance lock belongs to another user");
    }
    const QByteArray path = QFile::encodeName(lockPath(name));
    // O_NOFOLLOW: a link planted in a shared temporary folder is not followed.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        fail("cannot open the instance lock");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        errno = error;
        fail("cannot lock the instance lock");
    }
    fd_ = fd;
    return true;
}

void InstanceGuard::release()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace vesk::os
