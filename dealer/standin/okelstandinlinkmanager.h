#ifndef OKELSTANDINLINKMANAGER_H
#define OKELSTANDINLINKMANAGER_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>

#if defined(OKEL_STANDIN_LIBRARY)
#  define OKEL_STANDIN_EXPORT Q_DECL_EXPORT
#else
#  define OKEL_STANDIN_EXPORT Q_DECL_IMPORT
#endif

// Stand-in for the companion library's link manager, which the test builds
// link on every platform. ZuCommon::GetLinkManagerObj() hands out one
// in-memory link manager for the whole process; this class sets what it
// serves and reads back what it was asked. Everything is static, so a host or
// a test can prepare the answers before okel creates its first dealer, and
// every call may come from any thread.
//
// The call record grows with every call until reset() or clearCalls(): it is
// for tests, and a library built for shipping links no stand-in.
//
// Defaults (and the state after reset()): the factory returns the object, no
// language is accepted, no agent information, no data, an empty call record.
//
// What the object answers:
// - SetLanguage(id) returns true, and selects id, when id was accepted;
//   otherwise it returns false and no language is selected.
// - With no language selected, GetPid and GetMainPid return 0 and both
//   address calls return false.
// - GetLinkAddress(kind, extra) returns the address set for (kind, extra), or
//   else the one set for kind without extra text; false when neither is set.
//   An address set as empty text is written as empty text, and succeeds.
// - GetHomeAddress returns the home text of the selected language; false when
//   none is set.
// - Texts are written as the bytes given, followed by a NUL when it fits:
//   a text of the buffer's size or longer fills the buffer and is cut there.
class OKEL_STANDIN_EXPORT OkelStandInLinkManager
{
public:
    // One call received. operation is the operation's name; arguments are:
    //   "GetLinkManagerObj"   none (the factory itself)
    //   "SetLanguage"         language id (int)
    //   "SetVersion"          version (QByteArray, without the NUL)
    //   "Reserved", "GetPid", "GetMainPid", "HasAgentInfo"   none
    //   "GetHomeAddress"      buffer size (int), buffer was all zero (bool)
    //   "GetLinkAddress"      link kind (int), extra text (QByteArray),
    //                         buffer size (int), buffer was all zero (bool)
    // A text passed as a null pointer is recorded as an invalid QVariant.
    struct Call
    {
        QByteArray operation;
        QVariantList arguments;
    };

    static void reset();

    static void setFactoryReturnsNull(bool returnsNull);
    // The factory hands out this object instead of the stand-in (null: the
    // stand-in again); the object must be laid out as the companion library's
    // link manager, a pointer to its table of operations first. For tests
    // that check the table's order apart from our declaration of it. Not
    // recorded calls: the object answers for itself.
    static void setFactoryObject(void *linkManager);
    static void setAgentInfo(bool present);
    static void setAcceptedLanguages(const QList<int> &languageIds);

    static void setLinkAddress(int languageId, int linkKind, const QByteArray &address);
    static void setLinkAddress(int languageId, int linkKind, const QByteArray &extra,
                               const QByteArray &address);
    static void setHomeAddress(int languageId, const QByteArray &text);
    static void setPid(int languageId, int pid);
    static void setMainPid(int languageId, int mainPid);

    static QList<Call> calls();
    static void clearCalls();
    // The language ids of every SetLanguage call so far, in order.
    static QList<int> languageRequests();

private:
    OkelStandInLinkManager() = delete;
};

#endif // OKELSTANDINLINKMANAGER_H
