#include "filerewrite_p.h"

#include "stringsfile_p.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <cerrno>

#if defined(Q_OS_UNIX)
#  include <sys/stat.h>
#  include <unistd.h>
#elif defined(Q_OS_WIN)
#  include <io.h>
#  include <qt_windows.h>
#endif

namespace FileRewrite {

namespace {

#if defined(Q_OS_UNIX)
QString systemError(int code)
{
    return qt_error_string(code);
}

Snapshot snapshotOf(const struct stat &info)
{
    Snapshot snapshot;
    snapshot.valid = true;
    snapshot.device = quint64(info.st_dev);
    snapshot.inode = quint64(info.st_ino);
#  if defined(Q_OS_DARWIN)
    snapshot.changeSeconds = info.st_ctimespec.tv_sec;
    snapshot.changeNanoseconds = info.st_ctimespec.tv_nsec;
#  else
    snapshot.changeSeconds = info.st_ctim.tv_sec;
    snapshot.changeNanoseconds = info.st_ctim.tv_nsec;
#  endif
    snapshot.size = info.st_size;
    return snapshot;
}

QString octal(mode_t mode)
{
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}
#endif

#if defined(Q_OS_UNIX)
// The new file takes the old one's owner, group and every mode bit: the
// owner first, since changing it clears the set-id bits.
Outcome keepOwnerAndMode(int descriptor, const QString &path)
{
    struct stat old {};
    struct stat made {};
    if (::stat(QFile::encodeName(path).constData(), &old) != 0 || ::fstat(descriptor, &made) != 0)
        return { Outcome::Failed, systemError(errno) };
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid)
        && ::fchown(descriptor, old.st_uid, old.st_gid) != 0) {
        return { Outcome::Refused,
                 QStringLiteral("its owner and group (%1:%2) cannot be kept: %3")
                         .arg(quint64(old.st_uid))
                         .arg(quint64(old.st_gid))
                         .arg(systemError(errno)) };
    }
    if (::fchmod(descriptor, old.st_mode & 07777) != 0)
        return { Outcome::Failed, systemError(errno) };
    return {};
}
#endif

// Qt's commit() syncs too, but goes on when that fails.
bool syncToDisk(int descriptor, QString *reason)
{
#if defined(Q_OS_UNIX)
    if (::fsync(descriptor) == 0)
        return true;
    *reason = systemError(errno);
    return false;
#elif defined(Q_OS_WIN)
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle))
        return true;
    *reason = qt_error_string(int(::GetLastError()));
    return false;
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(reason);
    return true;
#endif
}

} // namespace

QString refusal(const QString &path, const QByteArray &bytes)
{
    if (bytes.size() > OkelStringsFile::sizeLimit) {
        return QStringLiteral("fixed, it would be %1 bytes, over the %2 MiB the dealer reads")
                .arg(bytes.size())
                .arg(OkelStringsFile::sizeLimit / (1024 * 1024));
    }
#if defined(Q_OS_UNIX)
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString(); // the write names the error
    // A new file renamed over one name would leave the others on the old bytes.
    if (info.st_nlink > 1) {
        return QStringLiteral("it has %1 hard links, and a new file in its place would part "
                              "them from this name")
                .arg(quint64(info.st_nlink));
    }
    // Root may write anything, but a file nobody may write was made so on purpose.
    if ((info.st_mode & 0222) == 0)
        return QStringLiteral("it is read-only (mode %1)").arg(octal(info.st_mode));
#else
    Q_UNUSED(path);
#endif
    return QString();
}

bool Snapshot::operator==(const Snapshot &other) const
{
    return valid && other.valid && device == other.device && inode == other.inode
            && changeSeconds == other.changeSeconds && changeNanoseconds == other.changeNanoseconds
            && size == other.size;
}

Snapshot take(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return snapshotOf(info);
#else
    // No inode here: the time of the last change of data or metadata, to
    // the file system's precision, and the size.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    Snapshot snapshot;
    snapshot.valid = true;
    snapshot.changeSeconds = info.lastModified().toMSecsSinceEpoch();
    snapshot.changeNanoseconds = info.metadataChangeTime().toMSecsSinceEpoch();
    snapshot.size = info.size();
    return snapshot;
#endif
}

Outcome replace(const QString &path, const QByteArray &read, const Snapshot &snapshot,
                const QByteArray &bytes)
{
    if (const QString reason = refusal(path, bytes); !reason.isEmpty())
        return { Outcome::Refused, reason };

    // Unbuffered, so that a failed write is seen at the write itself: a
    // buffered one reports success and fails at the flush, which commit()
    // then ignores.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return { Outcome::Failed, save.errorString() };
    auto fail = [&save](Outcome::Kind kind, const QString &reason) {
        save.cancelWriting();
        return Outcome { kind, reason };
    };
    // A short write is retried once more for the rest, which then names the
    // error (a full disk, a size limit).
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 count = save.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return fail(Outcome::Failed, save.errorString());
        written += count;
    }
#if defined(Q_OS_UNIX)
    if (const Outcome kept = keepOwnerAndMode(save.handle(), path); kept.kind != Outcome::Written)
        return fail(kept.kind, kept.reason);
#endif
    QString reason;
    if (!syncToDisk(save.handle(), &reason))
        return fail(Outcome::Failed, reason);

    // Another writer wins: anything changed since the file was read leaves
    // it to them. From here to the rename is the one window left, as POSIX
    // has no rename that holds only while the old file is unchanged.
    QByteArray now;
    if (OkelStringsFile::readBytes(path, &now) != OkelStringsFile::Status::Read || now != read
        || take(path) != snapshot) {
        return fail(Outcome::Changed, QString());
    }
    if (!save.commit())
        return { Outcome::Failed, save.errorString() };
    return {};
}

} // namespace FileRewrite
