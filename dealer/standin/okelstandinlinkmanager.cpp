/*
 * Serves prepared link manager answers from one in-memory state and records the calls it receives.
 * The static setters fill data per language id, and SetLanguage chooses which of that data the
 * getters read, so an id must be both accepted and selected before its data comes out. Setters and
 * link manager operations alike reach the state through LockedState, which holds the one mutex
 * while it lives.
 */
#include "okelstandinlinkmanager.h"

#include "linkmanager.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>

#include <cstring>

namespace {

struct LanguageData
{
    QHash<int, QByteArray> links;
    QHash<QPair<int, QByteArray>, QByteArray> linksByExtra;
    QByteArray homeAddress;
    // Tells a home text set as empty, which is served with success, from one never set, which
    // makes GetHomeAddress fail.
    bool hasHomeAddress = false;
    qint32 pid = 0;
    qint32 mainPid = 0;
};

constexpr int noLanguage = -1;

// What the tests set and what the object was asked. Dealers on several
// threads share the one object, so every access holds the lock.
struct State
{
    bool factoryReturnsNull = false;
    void *factoryObject = nullptr;
    bool agentInfo = false;
    QSet<int> accepted;
    QHash<int, LanguageData> languages;
    int selectedLanguage = noLanguage;
    QList<OkelStandInLinkManager::Call> calls;

    void record(const char *operation, const QVariantList &arguments = {})
    {
        calls.append({ QByteArray(operation), arguments });
    }
    // Null means that no language is selected. An accepted language without data gets the shared
    // empty record instead, so its ids read 0 and its address lookups fail. The pointer may lead
    // into the hash: use it only under the lock and before languages changes.
    const LanguageData *selected() const
    {
        static const LanguageData empty;
        if (selectedLanguage == noLanguage)
            return nullptr;
        const auto it = languages.constFind(selectedLanguage);
        return it == languages.constEnd() ? &empty : &it.value();
    }
};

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

    // Kept outside State, so that reset() can replace the whole state while this mutex is held.
    QMutex mutex;
    State state;
};

StandInLinkManager &instance()
{
    static StandInLinkManager linkManager;
    return linkManager;
}

// The state, locked for as long as the returned object lives.
class LockedState
{
public:
    // A temporary LockedState lasts to the end of its full expression, so a one-line read or
    // assignment is covered entirely. The mutex is not recursive: creating a second LockedState on
    // a thread that still holds one deadlocks.
    LockedState() : m_locker(&instance().mutex) { }
    State *operator->() const { return &instance().state; }
    State &operator*() const { return instance().state; }

private:
    QMutexLocker<QMutex> m_locker;
};

bool isZeroed(const char *buffer, qint32 size)
{
    for (qint32 i = 0; i < size; ++i) {
        if (buffer[i] != '\0')
            return false;
    }
    return true;
}

// A null pointer is recorded as no value at all, so a test tells it from an
// empty text.
QVariant textArgument(const char *text)
{
    // The bytes are copied, so the record stays valid after the caller's text is gone.
    return text ? QVariant(QByteArray(text)) : QVariant();
}

// Writes no more than size bytes, whatever the text's length.
void writeText(const QByteArray &text, char *buffer, qint32 size)
{
    if (size <= 0)
        return;
    // With a size of 780, a text of 779 bytes gets its NUL at index 779, while one of 780 bytes
    // fills the buffer and gets none.
    const qsizetype length = qMin(text.size(), qsizetype(size));
    std::memcpy(buffer, text.constData(), size_t(length));
    if (length < size)
        buffer[length] = '\0';
}

bool StandInLinkManager::SetLanguage(qint32 languageId)
{
    LockedState locked;
    locked->record("SetLanguage", { int(languageId) });
    const bool ok = locked->accepted.contains(languageId);
    // A refused id also drops the earlier selection: with only 9 accepted, SetLanguage(9) and then
    // SetLanguage(4) leaves GetPid answering 0. A caller that probes languages has to select its
    // own again.
    locked->selectedLanguage = ok ? languageId : noLanguage;
    return ok;
}

void StandInLinkManager::SetVersion(const char *version)
{
    LockedState()->record("SetVersion", { textArgument(version) });
}

void StandInLinkManager::Reserved()
{
    LockedState()->record("Reserved");
}

qint32 StandInLinkManager::GetPid()
{
    LockedState locked;
    locked->record("GetPid");
    const LanguageData *data = locked->selected();
    return data ? data->pid : 0;
}

qint32 StandInLinkManager::GetMainPid()
{
    LockedState locked;
    locked->record("GetMainPid");
    const LanguageData *data = locked->selected();
    return data ? data->mainPid : 0;
}

bool StandInLinkManager::GetHomeAddress(char *buffer, qint32 size)
{
    LockedState locked;
    locked->record("GetHomeAddress", { int(size), isZeroed(buffer, size) });
    const LanguageData *data = locked->selected();
    if (!data || !data->hasHomeAddress)
        return false;
    writeText(data->homeAddress, buffer, size);
    return true;
}

bool StandInLinkManager::GetLinkAddress(ZuCommon::tagZuProductLinkType type, const char *extra,
                                        char *buffer, qint32 size)
{
    // For the lookup a null extra equals an empty one; only the record keeps them apart.
    const QByteArray extraText = extra ? QByteArray(extra) : QByteArray();
    LockedState locked;
    locked->record("GetLinkAddress", { int(type), textArgument(extra), int(size), isZeroed(buffer, size) });
    const LanguageData *data = locked->selected();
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
    LockedState locked;
    locked->record("HasAgentInfo");
    return locked->agentInfo;
}

} // namespace

ZuCommon::ILinkManager *ZuCommon::GetLinkManagerObj()
{
    LockedState locked;
    // Recorded before the outcome is chosen, so a request answered with null shows up too.
    locked->record("GetLinkManagerObj");
    if (locked->factoryReturnsNull)
        return nullptr;
    // A cast from void adjusts no address, so the stored pointer must already be that of the
    // ILinkManager base.
    if (locked->factoryObject)
        return static_cast<ZuCommon::ILinkManager *>(locked->factoryObject);
    return &instance();
}

// The selection goes as well, but the link manager object stays, so pointers handed out earlier
// remain valid.
void OkelStandInLinkManager::reset()
{
    *LockedState() = State();
}

void OkelStandInLinkManager::setFactoryReturnsNull(bool returnsNull)
{
    LockedState()->factoryReturnsNull = returnsNull;
}

void OkelStandInLinkManager::setFactoryObject(void *linkManager)
{
    LockedState()->factoryObject = linkManager;
}

void OkelStandInLinkManager::setAgentInfo(bool present)
{
    LockedState()->agentInfo = present;
}

// Replaces the earlier set. A language already selected stays selected until the next SetLanguage,
// even if it is no longer in the set.
void OkelStandInLinkManager::setAcceptedLanguages(const QList<int> &languageIds)
{
    LockedState()->accepted = QSet<int>(languageIds.cbegin(), languageIds.cend());
}

void OkelStandInLinkManager::setLinkAddress(int languageId, int linkKind, const QByteArray &address)
{
    // The first setter to name a language creates its record. That does not make the id accepted,
    // which is up to setAcceptedLanguages() alone.
    LockedState()->languages[languageId].links.insert(linkKind, address);
}

void OkelStandInLinkManager::setLinkAddress(int languageId, int linkKind, const QByteArray &extra,
                                            const QByteArray &address)
{
    LockedState()->languages[languageId].linksByExtra.insert(qMakePair(linkKind, extra), address);
}

void OkelStandInLinkManager::setHomeAddress(int languageId, const QByteArray &text)
{
    // The lock is named because the reference into the hash is used over several statements.
    LockedState locked;
    LanguageData &data = locked->languages[languageId];
    data.homeAddress = text;
    data.hasHomeAddress = true;
}

void OkelStandInLinkManager::setPid(int languageId, int pid)
{
    LockedState()->languages[languageId].pid = pid;
}

void OkelStandInLinkManager::setMainPid(int languageId, int mainPid)
{
    LockedState()->languages[languageId].mainPid = mainPid;
}

QList<OkelStandInLinkManager::Call> OkelStandInLinkManager::calls()
{
    // The returned list is taken under the lock, and calls recorded later do not appear in it.
    return LockedState()->calls;
}

void OkelStandInLinkManager::clearCalls()
{
    LockedState()->calls.clear();
}

QList<int> OkelStandInLinkManager::languageRequests()
{
    LockedState locked;
    QList<int> ids;
    // Iterating as const keeps the list from detaching, and so from being copied, while a result
    // of calls() still shares its data.
    for (const Call &call : std::as_const(locked->calls)) {
        if (call.operation == "SetLanguage")
            ids.append(call.arguments.value(0).toInt());
    }
    return ids;
}
