#ifndef OKELSTANDINLINKMANAGER_H
#define OKELSTANDINLINKMANAGER_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>

/**
 * \file
 * The stand-in link manager, OkelStandInLinkManager.
 *
 * \def OKEL_STANDIN_EXPORT
 * Exports OkelStandInLinkManager from the stand-in library, which is built
 * with `OKEL_STANDIN_LIBRARY`, and imports it everywhere else.
 */

#if defined(OKEL_STANDIN_LIBRARY)
#  define OKEL_STANDIN_EXPORT Q_DECL_EXPORT
#else
#  define OKEL_STANDIN_EXPORT Q_DECL_IMPORT
#endif

/**
 * Stand-in for the companion library's link manager, which the test builds
 * link on every platform.
 *
 * `ZuCommon::GetLinkManagerObj()` hands out one in-memory link manager for
 * the whole process; this class sets what it serves and reads back what it
 * was asked. Everything is static, so a host or a test can prepare the
 * answers before okel creates its first dealer, and every call may come from
 * any thread: the state is guarded by a lock.
 *
 * The call record grows with every call until reset() or clearCalls(): it is
 * for tests, and a library built for shipping links no stand-in.
 *
 * Defaults (and the state after reset()): the factory returns the object, no
 * language is accepted, no agent information, no data, an empty call record.
 *
 * What the object answers:
 * - `SetLanguage(id)` returns true, and selects id, when id was accepted;
 *   otherwise it returns false and no language is selected.
 * - With no language selected, `GetPid` and `GetMainPid` return 0 and both
 *   address calls return false.
 * - `GetLinkAddress(kind, extra)` returns the address set for (kind, extra),
 *   or else the one set for kind without extra text; false when neither is
 *   set. An address set as empty text is written as empty text, and succeeds.
 * - `GetHomeAddress` returns the home text of the selected language; false
 *   when none is set.
 * - Texts are written as the bytes given, followed by a NUL when it fits:
 *   a text of the buffer's size or longer fills the buffer and is cut there.
 *
 * Language ids are Windows primary language identifiers (en 9, cn 4,
 * tw 31748, jp 17, ...), link kinds the values of OkelInterface::LinkType.
 */
class OKEL_STANDIN_EXPORT OkelStandInLinkManager
{
public:
    /**
     * One call received. A text passed as a null pointer is recorded as an
     * invalid QVariant.
     */
    struct Call
    {
        /// The operation's name: "GetLinkManagerObj" (the factory itself), "SetLanguage", "SetVersion", "Reserved", "GetPid", "GetMainPid", "GetHomeAddress", "GetLinkAddress" or "HasAgentInfo".
        QByteArray operation;
        /**
         * The arguments, by operation:
         * - "SetLanguage": language id (int);
         * - "SetVersion": version (QByteArray, without the NUL);
         * - "GetHomeAddress": buffer size (int), buffer was all zero (bool);
         * - "GetLinkAddress": link kind (int), extra text (QByteArray),
         *   buffer size (int), buffer was all zero (bool);
         * - every other operation: none.
         */
        QVariantList arguments;
    };

    /// Back to the defaults: every setting and the call record are dropped.
    static void reset();

    /// Makes the factory return null, as when the companion library has no link manager.
    static void setFactoryReturnsNull(bool returnsNull);
    /**
     * The factory hands out this object instead of the stand-in (null: the
     * stand-in again). The object must be laid out as the companion library's
     * link manager, a pointer to its table of operations first. Its calls are
     * not recorded: it answers for itself. For tests that check the table's
     * order apart from okel's declaration of it.
     */
    static void setFactoryObject(void *linkManager);
    /// What `HasAgentInfo` answers.
    static void setAgentInfo(bool present);
    /// The language ids that `SetLanguage` accepts; it refuses every other.
    static void setAcceptedLanguages(const QList<int> &languageIds);

    /// The address served for a link kind in a language, whatever the extra text.
    static void setLinkAddress(int languageId, int linkKind, const QByteArray &address);
    /// The address served for a link kind and this extra text in a language; it comes before the one without extra text.
    static void setLinkAddress(int languageId, int linkKind, const QByteArray &extra,
                               const QByteArray &address);
    /// The home text served in a language.
    static void setHomeAddress(int languageId, const QByteArray &text);
    /// The product id served in a language; 0 until set.
    static void setPid(int languageId, int pid);
    /// The main product id served in a language; 0 until set.
    static void setMainPid(int languageId, int mainPid);

    /// Every call received since the last reset() or clearCalls(), in order.
    static QList<Call> calls();
    /// Empties the call record; the settings stay.
    static void clearCalls();
    /// The language ids of the `SetLanguage` calls in the record, in order.
    static QList<int> languageRequests();

private:
    OkelStandInLinkManager() = delete;
};

#endif // OKELSTANDINLINKMANAGER_H
