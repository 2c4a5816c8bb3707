#ifndef FILEREWRITE_P_H
#define FILEREWRITE_P_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

// lint --fix writes authors' files: each is replaced whole by a new file, or
// left byte for byte as it was.
namespace FileRewrite {

// What a file was when it was read, to tell at the end whether another
// writer has changed it since. Taken before the bytes are read, so that a
// change in between counts as one.
struct Snapshot
{
    bool valid = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 changeSeconds = 0;
    qint64 changeNanoseconds = 0;
    qint64 size = 0;

    bool operator==(const Snapshot &other) const;
    bool operator!=(const Snapshot &other) const { return !(*this == other); }
};

Snapshot take(const QString &path);

struct Outcome
{
    enum Kind {
        Written,
        Refused, // left as it is before anything was written: `reason` says why
        Failed,  // writing failed: left as it was
        Changed, // another writer changed it since it was read: left to them
    };
    Kind kind = Written;
    QString reason;
};

// Why the file may not be replaced with `bytes`, before anything is written:
// over the size the dealer reads, other hard links, no write bit. Empty when
// nothing stands in the way.
QString refusal(const QString &path, const QByteArray &bytes);

// Replaces the file at `path` (the target of a symbolic link) with `bytes`
// through a new file beside it, renamed over it only once every byte is
// written and synced, its owner, group and mode are the old file's, and the
// file still holds `read` as `snapshot` saw it. What refusal() names, and an
// owner that cannot be kept, are refused.
Outcome replace(const QString &path, const QByteArray &read, const Snapshot &snapshot,
                const QByteArray &bytes);

} // namespace FileRewrite

#endif // FILEREWRITE_P_H
