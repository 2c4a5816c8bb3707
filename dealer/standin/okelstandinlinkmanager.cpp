#include "okelstandinlinkmanager.h"

#include "linkmanager.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cstring>

namespace {

struct LanguageData
{
    QHash<int, QByteArray> links;
    QHash<QPair<int, QByteArray>, QByteArray> linksByExtra;
    QByteArray homeAddress;
    bool hasHomeAddress = false;
    qint32 pid = 0;
    qint32 mainPid = 0;
};

constexpr int noLanguage = -1;

class StandInLinkManager final : public ZuCommon::ILinkManager
{
public:
    bool SetLanguage(qint32 languageId) override;
    void SetVersion(const char *version) override;
    void Reserved() override;
    qint32 GetPid() override;
    qint32 GetMainPid() override;
    bool GetHomeAddress(char *buffer, qint32 size) override;
    bool GetLinkAddress(ZuCommon::tagZuProductLinkType type, const char *extra,
                        char *buffer, qint32 size) override;
    bool HasAgentInfo() override;

    void reset() { *this = StandInLinkManager(); }
    void record(const char *operation, const QVariantList &arguments = {})
    {
        calls.append({ QByteArray(operation), arguments });
    }
    const LanguageData *selected() const
    {
        if (selectedLanguage == noLanguage)
            return nullptr;
        const auto it = languages.constFind(selectedLanguage);
        return it == languages.constEnd() ? &empty : &it.value();
    }

    bool factoryReturnsNull = false;
    bool agentInfo = false;
    QSet<int> accepted;
    QHash<int, LanguageData> languages;
    int selectedLanguage = noLanguage;
    QList<OkelStandInLinkManager::Call> calls;
    LanguageData empty;
};

StandInLinkManager &instance()
{
    static StandInLinkManager linkManager;
    return linkManager;
}

bool isZeroed(const char *buffer, qint32 size)
{
    for (qint32 i = 0; i < size; ++i) {
        if (buffer[i] != '\0')
            return false;
    }
    return true;
}

// Writes no more than size bytes, whatever the text's length.
void writeText(const QByteArray &text, char *buffer, qint32 size)
{
    if (size <= 0)
        return;
    const qsizetype length = qMin(text.size(), qsizetype(size));
    std::memcpy(buffer, text.constData(), size_t(length));
    if (length < size)
        buffer[length] = '\0';
}

bool StandInLinkManager::SetLanguage(qint32 languageId)
{
    record("SetLanguage", { int(languageId) });
    const bool ok = accepted.contains(languageId);
    selectedLanguage = ok ? languageId : noLanguage;
    return ok;
}

void StandInLinkManager::SetVersion(const char *version)
{
    record("SetVersion", { version ? QByteArray(version) : QByteArray() });
}

void StandInLinkManager::Reserved()
{
    record("Reserved");
}

qint32 StandInLinkManager::GetPid()
{
    record("GetPid");
    const LanguageData *data = selected();
    return data ? data->pid : 0;
}

qint32 StandInLinkManager::GetMainPid()
{
    record("GetMainPid");
    const LanguageData *data = selected();
    return data ? data->mainPid : 0;
}

bool StandInLinkManager::GetHomeAddress(char *buffer, qint32 size)
{
    record("GetHomeAddress", { int(size), isZeroed(buffer, size) });
    const LanguageData *data = selected();
    if (!data || !data->hasHomeAddress)
        return false;
    writeText(data->homeAddress, buffer, size);
    return true;
}

bool StandInLinkManager::GetLinkAddress(ZuCommon::tagZuProductLinkType type, const char *extra,
                                        char *buffer, qint32 size)
{
    const QByteArray extraText = extra ? QByteArray(extra) : QByteArray();
    record("GetLinkAddress", { int(type), extraText, int(size), isZeroed(buffer, size) });
    const LanguageData *data = selected();
    if (!data)
        return false;
    const auto byExtra = data->linksByExtra.constFind(qMakePair(int(type), extraText));
    if (byExtra != data->linksByExtra.constEnd()) {
        writeText(byExtra.value(), buffer, size);
        return true;
    }
    const auto byKind = data->links.constFind(int(type));
    if (byKind == data->links.constEnd())
        return false;
    writeText(byKind.value(), buffer, size);
    return true;
}

bool StandInLinkManager::HasAgentInfo()
{
    record("HasAgentInfo");
    return agentInfo;
}

} // namespace

ZuCommon::ILinkManager *ZuCommon::GetLinkManagerObj()
{
    StandInLinkManager &linkManager = instance();
    linkManager.record("GetLinkManagerObj");
    return linkManager.factoryReturnsNull ? nullptr : &linkManager;
}

void OkelStandInLinkManager::reset()
{
    instance().reset();
}

void OkelStandInLinkManager::setFactoryReturnsNull(bool returnsNull)
{
    instance().factoryReturnsNull = returnsNull;
}

void OkelStandInLinkManager::setAgentInfo(bool present)
{
    instance().agentInfo = present;
}

void OkelStandInLinkManager::setAcceptedLanguages(const QList<int> &languageIds)
{
    instance().accepted = QSet<int>(languageIds.cbegin(), languageIds.cend());
}

void OkelStandInLinkManager::setLinkAddress(int languageId, int linkKind, const QByteArray &address)
{
    instance().languages[languageId].links.insert(linkKind, address);
}

void OkelStandInLinkManager::setLinkAddress(int languageId, int linkKind, const QByteArray &extra,
                                            const QByteArray &address)
{
    instance().languages[languageId].linksByExtra.insert(qMakePair(linkKind, extra), address);
}

void OkelStandInLinkManager::setHomeAddress(int languageId, const QByteArray &text)
{
    LanguageData &data = instance().languages[languageId];
    data.homeAddress = text;
    data.hasHomeAddress = true;
}

void OkelStandInLinkManager::setPid(int languageId, int pid)
{
    instance().languages[languageId].pid = pid;
}

void OkelStandInLinkManager::setMainPid(int languageId, int mainPid)
{
    instance().languages[languageId].mainPid = mainPid;
}

QList<OkelStandInLinkManager::Call> OkelStandInLinkManager::calls()
{
    return instance().calls;
}

void OkelStandInLinkManager::clearCalls()
{
    instance().calls.clear();
}

QList<int> OkelStandInLinkManager::languageRequests()
{
    QList<int> ids;
    for (const Call &call : std::as_const(instance().calls)) {
        if (call.operation == "SetLanguage")
            ids.append(call.arguments.value(0).toInt());
    }
    return ids;
}
