#include "linkmanager.h"

// The link manager of a library shipped where the companion library does not
// exist: it serves no language and no agent information, and keeps nothing,
// so a long-running host never grows through it.

namespace {

class NoLinkManager final : public ZuCommon::ILinkManager
{
public:
    bool SetLanguage(qint32) override { return false; }
    void SetVersion(const char *) override { }
    void Reserved() override { }
    qint32 GetPid() override { return 0; }
    qint32 GetMainPid() override { return 0; }
    bool GetHomeAddress(char *, qint32) override { return false; }
    bool GetLinkAddress(ZuCommon::tagZuProductLinkType, const char *, char *, qint32) override
    {
        return false;
    }
    bool HasAgentInfo() override { return false; }
};

} // namespace

ZuCommon::ILinkManager *ZuCommon::GetLinkManagerObj()
{
    // Stateless, so one shared object is safe on every thread.
    static NoLinkManager linkManager;
    return &linkManager;
}
