#ifndef SARIFLOG_H
#define SARIFLOG_H

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The one run of a SARIF log as okel-inspect writes it, once the members
// every log must have are there: `version`, and the driver's `name`,
// `version` and rules, each with an id and a description other than its id
// (a rule named by its id alone is one the tool's table lacks). The rules'
// ids go to `ruleIds` in order, so that a result's ruleIndex can be checked;
// on a fault `fault` says what is wrong.
inline bool readSarifRun(const QString &text, QJsonObject *run, QStringList *ruleIds, QString *fault)
{
    QJsonParseError error;
    const QJsonObject log = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        *fault = error.errorString();
        return false;
    }
    if (log.value(u"version").toString() != u"2.1.0") {
        *fault = QStringLiteral("version is not 2.1.0");
        return false;
    }
    *run = log.value(u"runs").toArray().at(0).toObject();
    const QJsonObject driver = run->value(u"tool").toObject().value(u"driver").toObject();
    if (driver.value(u"name").toString() != u"okel-inspect" || driver.value(u"version").toString().isEmpty()) {
        *fault = QStringLiteral("the driver is not named okel-inspect, or has no version");
        return false;
    }
    for (const QJsonValue &rule : driver.value(u"rules").toArray()) {
        const QString id = rule[u"id"].toString();
        const QString description = rule[u"shortDescription"][u"text"].toString();
        if (id.isEmpty() || description.isEmpty() || description == id) {
            *fault = QStringLiteral("rule %1 has no description of its own").arg(id);
            return false;
        }
        ruleIds->append(id);
    }
    return true;
}

#endif // SARIFLOG_H
