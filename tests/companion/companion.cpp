// A companion library written from the link manager's table of operations
// alone: it declares the interface itself, not through okel's header, so a
// difference between okel's declaration and the table shows in what it
// records. It serves data of its own choosing, records every call by the
// place of the operation in the table, and is steered by the hosts of the
// tests through a few C functions, which they resolve at run time.

#include <cstdint>
#include <cstring>
#include <string>

#if defined(_WIN32)
#  define COMPANION_EXPORT __declspec(dllexport)
#else
#  define COMPANION_EXPORT __attribute__((visibility("default")))
#endif

namespace ZuCommon {

// The library's link-kind numbers; the plug-in uses only the numbers.
enum tagZuProductLinkType : std::int32_t {
    ZuProductLinkNone = -1
};

// Eight operations in the order of the table; callers reach them by place.
class ILinkManager
{
public:
    virtual bool SetLanguage(std::int32_t languageId) = 0;
    virtual void SetVersion(const char *version) = 0;
    virtual void Third() = 0;
    virtual std::int32_t GetPid() = 0;
    virtual std::int32_t GetMainPid() = 0;
    virtual bool GetHomeAddress(char *buffer, std::int32_t size) = 0;
    virtual bool GetLinkAddress(tagZuProductLinkType type, const char *extra, char *buffer,
                                std::int32_t size) = 0;
    virtual bool HasAgentInfo() = 0;

protected:
    ~ILinkManager() = default;
};

COMPANION_EXPORT ILinkManager *GetLinkManagerObj();

} // namespace ZuCommon

namespace {

constexpr std::int32_t textBufferSize = 780;

struct Language
{
    std::int32_t id;
    const char *code;
    std::int32_t pid;
    std::int32_t mainPid;
};

// Five languages of the 21; SetLanguage refuses every other identifier.
// Negative, extreme and zero ids on purpose.
constexpr Language languages[] = {
    { 9, "en", -42, 2147483647 },
    { 4, "cn", -2147483647 - 1, 400 },
    { 31748, "tw", 31748, 0 },
    { 17, "jp", 17017, 17000 },
    { 7, "de", 0, -1 },
};

// An answer that fills the whole buffer, with no NUL.
std::string unterminated(const std::string &start)
{
    std::string text = start;
    while (text.size() < std::size_t(textBufferSize))
        text += char('0' + text.size() % 10);
    return text;
}

// Texts go into the record as given, but for the record's own separators.
std::string quoted(const char *text)
{
    if (!text)
        return "(null)";
    std::string result = "\"";
    for (const char *c = text; *c; ++c) {
        if (*c == '\n')
            result += "\\n";
        else if (*c == '\\' || *c == '"')
            result += std::string("\\") + *c;
        else
            result += *c;
    }
    return result + "\"";
}

bool zeroed(const char *buffer, std::int32_t size)
{
    for (std::int32_t i = 0; i < size; ++i) {
        if (buffer[i] != '\0')
            return false;
    }
    return true;
}

// As the maker's library writes: the text, then a NUL where one fits.
void write(const std::string &text, char *buffer, std::int32_t size)
{
    if (size <= 0)
        return;
    const std::size_t length = text.size() < std::size_t(size) ? text.size() : std::size_t(size);
    std::memcpy(buffer, text.data(), length);
    if (length < std::size_t(size))
        buffer[length] = '\0';
}

class Companion final : public ZuCommon::ILinkManager
{
public:
    bool SetLanguage(std::int32_t languageId) override
    {
        record("1 SetLanguage " + std::to_string(languageId));
        selected = nullptr;
        for (const Language &language : languages) {
            if (language.id == languageId)
                selected = &language;
        }
        return selected;
    }

    void SetVersion(const char *version) override { record("2 SetVersion " + quoted(version)); }

    void Third() override { record("3 Third"); }

    std::int32_t GetPid() override
    {
        record("4 GetPid");
        return selected ? selected->pid : 0;
    }

    std::int32_t GetMainPid() override
    {
        record("5 GetMainPid");
        return selected ? selected->mainPid : 0;
    }

    bool GetHomeAddress(char *buffer, std::int32_t size) override
    {
        record("6 GetHomeAddress " + bufferState(buffer, size));
        if (!selected)
            return false;
        const std::string code = selected->code;
        if (code == "en") {
            write("www.companion.example", buffer, size);
        } else if (code == "cn") {
            // Not UTF-8: 0xFF and 0xFE begin no sequence.
            write("\xe4\xb8\xad\xe6\x96\x87 \xff\xfe www.companion.cn", buffer, size);
        } else if (code == "jp") {
            write(unterminated("www.companion.jp/"), buffer, size);
        } else if (code == "tw") {
            // Written, and then refused: the text must not be read.
            write("www.stale.tw", buffer, size);
            return false;
        } else {
            return false;
        }
        return true;
    }

    bool GetLinkAddress(ZuCommon::tagZuProductLinkType type, const char *extra, char *buffer,
                        std::int32_t size) override
    {
        const std::int32_t kind = type;
        record("7 GetLinkAddress " + std::to_string(kind) + ' ' + quoted(extra) + ' '
               + bufferState(buffer, size));
        if (!selected || kind < 0 || kind > 15)
            return false;
        const std::string base = std::string("https://companion.example/") + selected->code + '/';
        switch (kind) {
        case 4: // LinkBuy
            write(std::string(selected->code) == "jp" ? unterminated(base + "buy/")
                                                      : base + std::to_string(kind),
                  buffer, size);
            return true;
        case 7: // LinkSupport: written, and then refused
            write(base + "stale", buffer, size);
            return false;
        case 13: // LinkPrivacyPolicy: accepted, with no text
            write(std::string(), buffer, size);
            return true;
        case 14: // LinkOther: a page per extra text
            if (!extra || !*extra)
                return false;
            write(base + "other/" + extra, buffer, size);
            return true;
        default:
            write(base + std::to_string(kind), buffer, size);
            return true;
        }
    }

    bool HasAgentInfo() override
    {
        record("8 HasAgentInfo");
        return agentInfo;
    }

    void record(const std::string &line) { calls += line + '\n'; }

    static std::string bufferState(const char *buffer, std::int32_t size)
    {
        return std::to_string(size) + (buffer && zeroed(buffer, size) ? " zeroed" : " dirty");
    }

    const Language *selected = nullptr;
    bool agentInfo = false;
    bool factoryReturnsNull = false;
    std::string calls;
    std::string callsCopy;
};

Companion &companion()
{
    static Companion object;
    return object;
}

} // namespace

ZuCommon::ILinkManager *ZuCommon::GetLinkManagerObj()
{
    companion().record("factory");
    return companion().factoryReturnsNull ? nullptr : &companion();
}

// What the hosts of the tests steer and read. The record is one line per
// call: "factory", or the operation's place in the table, its name and its
// arguments (texts quoted, buffers as their size and whether they were all
// zero bytes).
extern "C" {

COMPANION_EXPORT const char *companionCalls()
{
    companion().callsCopy = companion().calls;
    return companion().callsCopy.c_str();
}

COMPANION_EXPORT void companionClearCalls()
{
    companion().calls.clear();
}

COMPANION_EXPORT void companionSetAgentInfo(int present)
{
    companion().agentInfo = present != 0;
}

COMPANION_EXPORT void companionSetFactoryReturnsNull(int returnsNull)
{
    companion().factoryReturnsNull = returnsNull != 0;
}

} // extern "C"
