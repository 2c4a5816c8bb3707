#include "stringsfile_p.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <QtCore/qalgorithms.h>

#include <iterator>

// MSVC never defines __SSE2__, but every x86-64 processor has SSE2 (ARM64EC
// also claims _M_X64, and only emulates it).
#if defined(__SSE2__) || ((defined(_M_X64) || defined(_M_AMD64)) && !defined(_M_ARM64EC))
#  define OKEL_HAVE_SSE2
#  include <emmintrin.h>
#endif

#ifdef Q_OS_UNIX
#  include <cerrno>
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace OkelStringsFile {

namespace {

#ifdef Q_OS_UNIX

Status statusOf(const struct stat &info)
{
    if (S_ISDIR(info.st_mode))
        return Status::Missing;
    if (!S_ISREG(info.st_mode))
        return Status::NotRegularFile;
    if (info.st_size > sizeLimit)
        return Status::TooLarge;
    return Status::Read;
}

// Opens the file for reading if it is a regular file within the limit. The
// type is looked at before the open, so a device is never opened (opening one
// may have effects of its own), and again on the open descriptor, since the
// path may have changed in between; O_NONBLOCK keeps that open from waiting
// for a writer should a FIFO have taken the file's place.
Status openFile(const QString &path, int *descriptor, qint64 *size)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
    Status status = statusOf(info);
    if (status != Status::Read)
        return status;

    int fd = -1;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
    if (::fstat(fd, &info) != 0)
        status = Status::Unreadable;
    else
        status = statusOf(info);
    if (status != Status::Read) {
        ::close(fd);
        return status;
    }
    *descriptor = fd;
    *size = qint64(info.st_size);
    return Status::Read;
}

#else

Status statusOf(const QFileInfo &info)
{
    if (!info.exists() || info.isDir())
        return Status::Missing;
    if (!info.isFile())
        return Status::NotRegularFile;
    if (info.size() > sizeLimit)
        return Status::TooLarge;
    return Status::Read;
}

#endif

// The index of the next double quote or line feed at or after `from`, or
// `size`.
qsizetype nextQuoteOrLineFeed(const char16_t *text, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(OKEL_HAVE_SSE2)
    const __m128i quote = _mm_set1_epi16(short(u'"'));
    const __m128i lineFeed = _mm_set1_epi16(short(u'\n'));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const int mask = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi16(chunk, quote), _mm_cmpeq_epi16(chunk, lineFeed)));
        if (mask != 0)
            return i + qCountTrailingZeroBits(uint(mask)) / 2;
    }
#endif
    for (; i < size; ++i) {
        if (text[i] == u'"' || text[i] == u'\n')
            break;
    }
    return i;
}

// Whether the text between a key's closing quote and a value's opening quote
// is ` *= *`.
bool isEquals(QStringView between)
{
    qsizetype i = 0;
    while (i < between.size() && between.at(i) == u' ')
        ++i;
    if (i == between.size() || between.at(i) != u'=')
        return false;
    ++i;
    while (i < between.size() && between.at(i) == u' ')
        ++i;
    return i == between.size();
}

} // namespace

Status probe(const QString &path)
{
#ifdef Q_OS_UNIX
    int fd = -1;
    qint64 size = 0;
    const Status status = openFile(path, &fd, &size);
    if (status == Status::Read)
        ::close(fd);
    return status;
#else
    const Status status = statusOf(QFileInfo(path));
    if (status != Status::Read)
        return status;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Status::Read : Status::Unreadable;
#endif
}

Status readBytes(const QString &path, QByteArray *bytes)
{
#ifdef Q_OS_UNIX
    int fd = -1;
    qint64 size = 0;
    Status status = openFile(path, &fd, &size);
    if (status != Status::Read)
        return status;

    // One byte more than the size tells a file that grew since fstat; it may
    // grow up to the limit, not past it.
    QByteArray buffer(qsizetype(size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == buffer.size()) {
            if (buffer.size() > sizeLimit) {
                status = Status::TooLarge;
                break;
            }
            buffer.resize(qMin<qsizetype>(2 * buffer.size(), sizeLimit + 1));
        }
        const ssize_t count = ::read(fd, buffer.data() + filled, size_t(buffer.size() - filled));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            status = Status::Unreadable;
            break;
        }
        if (count == 0)
            break;
        filled += count;
    }
    ::close(fd);
    if (status != Status::Read)
        return status;
    buffer.truncate(filled);
    *bytes = std::move(buffer);
    return Status::Read;
#else
    const Status status = statusOf(QFileInfo(path));
    if (status != Status::Read)
        return status;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Unreadable;
    QByteArray buffer = file.read(sizeLimit + 1);
    if (buffer.size() > sizeLimit)
        return Status::TooLarge;
    *bytes = std::move(buffer);
    return Status::Read;
#endif
}

QString decode(QByteArrayView bytes)
{
    // QTextStream's default: UTF-8 unless the first bytes are a byte-order
    // mark; the decoder drops the mark.
    const QStringConverter::Encoding encoding =
            QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (text.contains(u'\r'))
        text.remove(u'\r');
    return text;
}

Status read(const QString &path, QString *text)
{
    QByteArray bytes;
    const Status status = readBytes(path, &bytes);
    if (status == Status::Read)
        *text = decode(bytes);
    return status;
}

bool matchLine(QStringView line, LineMatch *match)
{
    const qsizetype first = line.indexOf(u'"');
    if (first < 0)
        return false;
    // The value's closing quote: the last `";` of the line.
    qsizetype close = line.size() - 1;
    while (close > first && !(line.at(close) == u';' && line.at(close - 1) == u'"'))
        --close;
    --close;
    if (close <= first)
        return false;

    // The opening quote of a value that ` *= *"` after the quote at `p` would
    // open, or -1. Every index read lies at or before `close`, a double quote.
    const auto valueOpening = [line, close](qsizetype p) -> qsizetype {
        qsizetype i = p + 1;
        while (line.at(i) == u' ')
            ++i;
        if (line.at(i) != u'=')
            return -1;
        ++i;
        while (line.at(i) == u' ')
            ++i;
        return line.at(i) == u'"' && i != close ? i : -1;
    };
    const auto found = [&](qsizetype p, qsizetype q, bool isEntry) {
        match->begin = first;
        match->end = close + 2;
        match->keyBegin = first + 1;
        match->keyEnd = p;
        match->valueBegin = q + 1;
        match->valueEnd = close;
        match->isEntry = isEntry;
        return true;
    };

    // The common line, "key" = "value"; with four double quotes, found with
    // three searches: when the quote after the value's opening one is
    // `close`, no later quote can end the key.
    const qsizetype second = line.indexOf(u'"', first + 1);
    if (second < close) {
        const qsizetype q = valueOpening(second);
        if (q >= 0 && line.indexOf(u'"', q + 1) == close)
            return found(second, q, true);
    }

    // The key ends at the last double quote before `close` that is followed
    // by ` *= *"` opening a value before `close`. Each candidate's look ahead
    // covers only the spaces and "=" up to the next other character, and the
    // runs of different candidates do not overlap: the scan is linear.
    for (qsizetype p = close - 1; p > first; --p) {
        if (line.at(p) != u'"')
            continue;
        const qsizetype q = valueOpening(p);
        if (q < 0)
            continue;
        return found(p, q,
                     line.indexOf(u'"', first + 1) == p && line.indexOf(u'"', q + 1) == close);
    }
    return false;
}

bool matchLineWithQuotes(QStringView line, const qsizetype *quotes, qsizetype count,
                         LineMatch *match)
{
    // A match holds four double quotes at least.
    if (count < 4)
        return false;
    if (count > 4)
        return matchLine(line, match);
    // The last quote must close the value before ";", and the key ends at
    // the second: "key" = "value";
    if (quotes[3] + 1 >= line.size() || line.at(quotes[3] + 1) != u';'
        || !isEquals(line.sliced(quotes[1] + 1, quotes[2] - quotes[1] - 1)))
        return false;
    match->begin = quotes[0];
    match->end = quotes[3] + 2;
    match->isEntry = true;
    match->keyBegin = quotes[0] + 1;
    match->keyEnd = quotes[1];
    match->valueBegin = quotes[2] + 1;
    match->valueEnd = quotes[3];
    return true;
}

bool Scanner::next(Match *match)
{
    const auto *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    while (position <= size) {
        ++lineNumber;
        const qsizetype lineStart = position;
        // The first five double quotes of the line tell the common cases.
        qsizetype quotes[5];
        qsizetype quoteCount = 0;
        qsizetype i = position;
        for (;;) {
            if (quoteCount == qsizetype(std::size(quotes))) {
                // matchLine() reads such a line itself; only its end is needed.
                i = text.indexOf(u'\n', i);
                if (i < 0)
                    i = size;
                break;
            }
            i = nextQuoteOrLineFeed(data, i, size);
            if (i == size || data[i] == u'\n')
                break;
            quotes[quoteCount++] = i - lineStart;
            ++i;
        }
        position = i + 1;
        const QStringView line = text.sliced(lineStart, i - lineStart);
        LineMatch found;
        if (!matchLineWithQuotes(line, quotes, quoteCount, &found))
            continue;
        match->line = lineNumber;
        match->column = found.begin;
        match->text = line.sliced(found.begin, found.end - found.begin);
        match->isEntry = found.isEntry;
        match->key = found.isEntry ? line.sliced(found.keyBegin, found.keyEnd - found.keyBegin)
                                   : QStringView();
        match->value = found.isEntry
                ? line.sliced(found.valueBegin, found.valueEnd - found.valueBegin)
                : QStringView();
        return true;
    }
    return false;
}

QList<Match> matches(QStringView text)
{
    QList<Match> result;
    forEachMatch(text, [&result](const Match &match) { result.append(match); });
    return result;
}

} // namespace OkelStringsFile
