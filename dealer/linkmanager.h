#ifndef LINKMANAGER_H
#define LINKMANAGER_H

#include <QtCore/qglobal.h>

// Our declaration of the link manager of the companion library. The Windows
// dealer calls its operations by their place in the virtual table, so the
// order below is the binary contract: nothing may be inserted ahead of them,
// not even a virtual destructor.
//
// Whoever implements the factory in a library of its own (the companion
// library, or our recording stand-in) builds with ZUCOMMON_LINKMANAGER_LIBRARY;
// a factory compiled into okel itself keeps it internal.
#if defined(ZUCOMMON_LINKMANAGER_BUILTIN)
#  define ZUCOMMON_LINKMANAGER_API
#elif defined(ZUCOMMON_LINKMANAGER_LIBRARY)
#  define ZUCOMMON_LINKMANAGER_API Q_DECL_EXPORT
#else
#  define ZUCOMMON_LINKMANAGER_API Q_DECL_IMPORT
#endif

namespace ZuCommon {

// The link manager's own link-kind numbers; they agree with the values of
// OkelInterface::LinkType from 0 to 15.
enum tagZuProductLinkType : qint32 {
    ZuProductLinkNone = -1,
    ZuProductLinkInstalled = 0,
    ZuProductLinkUpdated = 1,
    ZuProductLinkSiteHome = 2,
    ZuProductLinkProductHome = 3,
    ZuProductLinkBuy = 4,
    ZuProductLinkThanksRegister = 5,
    ZuProductLinkProductGuide = 6,
    ZuProductLinkSupport = 7,
    ZuProductLinkCustomerCenter = 8,
    ZuProductLinkRegisterQuery = 9,
    ZuProductLinkOrderFaq = 10,
    ZuProductLinkAccountCenter = 11,
    ZuProductLinkTermsService = 12,
    ZuProductLinkPrivacyPolicy = 13,
    ZuProductLinkOther = 14,
    ZuProductLinkCount = 15
};

// Texts go in as NUL-terminated UTF-8 that is valid only during the call;
// texts come out as UTF-8 in the caller's buffer of the given size, ended by
// a NUL or by the end of the buffer, and only when the call returns true.
class ILinkManager
{
public:
    // true when the object now serves that language; the selection holds
    // until the next call.
    virtual bool SetLanguage(qint32 languageId) = 0;
    virtual void SetVersion(const char *version) = 0;
    // Never called by okel; it holds the third place of the table.
    virtual void Reserved() = 0;
    virtual qint32 GetPid() = 0;
    virtual qint32 GetMainPid() = 0;
    virtual bool GetHomeAddress(char *buffer, qint32 size) = 0;
    virtual bool GetLinkAddress(tagZuProductLinkType type, const char *extra,
                                char *buffer, qint32 size) = 0;
    virtual bool HasAgentInfo() = 0;

protected:
    // The object belongs to the library that made it; callers never delete it.
    ~ILinkManager() = default;
};

// One object for the whole process, or null when there is none.
ZUCOMMON_LINKMANAGER_API ILinkManager *GetLinkManagerObj();

} // namespace ZuCommon

#endif // LINKMANAGER_H
