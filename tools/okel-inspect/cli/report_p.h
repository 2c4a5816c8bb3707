#ifndef REPORT_P_H
#define REPORT_P_H

#include <QtCore/QCommandLineOption>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTextStream>

#include <optional>

class QCommandLineParser;

// What lint and check found, in one model: each command builds its findings
// and hands them here, which counts them, escapes what files and servers
// wrote, and writes them in the form asked for, so that an escape or a cap
// added once holds for both.
namespace Report {

enum class Severity { Error, Warning, Note };

enum class Format { Text, Json, Github, Sarif };

struct Finding
{
    // Where, for lint: a string file, a folder or a path; for check: the
    // plug-in file or the bundle's Resources folder, or empty for a link.
    QString file;
    int line = 0; // 0: about a whole file or folder
    // For check, the link: its language, the name of its kind and, for
    // LinkOther, the key asked for.
    QString language;
    QString kind;
    QString otherKey;
    Severity severity = Severity::Error;
    QString check;
    QString message;
    // Counted in a note of its own rather than shown (lint's lines of no use
    // to the dealer).
    bool summarized = false;
    // The file a location in the github and sarif forms names, where that is
    // not `file`: for check, the string file that holds the link.
    QString artifact;
};

// "error", "warning" or "note".
QString severityName(Severity severity);

// The finding's place as the text lines show it: "FILE:LINE", "FILE", or
// "LANGUAGE/KIND" and "LANGUAGE/LinkOther(KEY)" for a link.
QString where(const Finding &finding);

// "1 error", "2 notes".
QString counted(qsizetype count, const char *singular);

// The one shape of a finding in --json: check, file, kind, language, line,
// message, otherKey, severity, summarized and where, those not known null.
QJsonObject json(const Finding &finding);

// --format, and whether --json (its short form) agrees with it; on a
// conflict or an unknown form, `error` says why and nullopt is returned.
QCommandLineOption formatOption();
std::optional<Format> formatFrom(const QCommandLineParser &parser,
                                 const QCommandLineOption &format,
                                 const QCommandLineOption &json, QString *error);

// A check id and what it finds, as the sarif form's rules name them.
struct Rule
{
    const char *id;
    const char *description;
};

class Writer
{
public:
    Writer() = default;

    void add(Finding finding);
    const QList<Finding> &findings() const { return all; }

    // Findings that are shown: every one but the summarized.
    qsizetype count(Severity severity) const { return counts[int(severity)]; }

    // The shown findings as compiler-style lines (text), or as workflow
    // annotations (github); nothing in the other forms.
    void writeLines(QTextStream &out, Format format) const;

    // "1 error, 0 warnings, 2 notes" of the severities given.
    QString countsText(const QList<Severity> &severities) const;

    // The findings as --json lists them, the summarized among them.
    QJsonArray jsonArray() const;

    // A SARIF 2.1.0 log of the shown findings, one rule per check id in
    // `rules` (and per id met that is not among them).
    QByteArray sarif(const QString &toolVersion, const QList<Rule> &rules) const;

private:
    QList<Finding> all;
    qsizetype counts[3] = {};
};

// The workflow commands' encodings: of a message (%, CR, LF) and of a
// property's value (also : and ,).
QString githubMessage(const QString &text);
QString githubProperty(const QString &text);

// A path as the relative or file: URI a SARIF artifact location holds,
// percent-encoded.
QString artifactUri(const QString &path);

} // namespace Report

#endif // REPORT_P_H
