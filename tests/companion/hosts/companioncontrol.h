#ifndef COMPANIONCONTROL_H
#define COMPANIONCONTROL_H

#include <QtCore/QByteArrayList>
#include <QtCore/QLibrary>

// The companion DLL beside okel.dll, reached as a host reaches nothing else:
// through the C functions it offers the tests, resolved at run time, so the
// host links Qt alone. Loading it by its path gives the module that okel.dll
// already uses.
class CompanionControl
{
public:
    bool load()
    {
        library.setFileName(QStringLiteral(COMPANION_FILE));
        if (!library.load())
            return false;
        callsFunction = reinterpret_cast<const char *(*)()>(library.resolve("companionCalls"));
        clearFunction = reinterpret_cast<void (*)()>(library.resolve("companionClearCalls"));
        agentFunction = reinterpret_cast<void (*)(int)>(library.resolve("companionSetAgentInfo"));
        nullFunction = reinterpret_cast<void (*)(int)>(library.resolve("companionSetFactoryReturnsNull"));
        return callsFunction && clearFunction && agentFunction && nullFunction;
    }
    QString errorString() const { return library.errorString(); }

    // One line per call, in order.
    QByteArrayList calls() const
    {
        QByteArrayList lines = QByteArray(callsFunction()).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    void clearCalls() const { clearFunction(); }
    void setAgentInfo(bool present) const { agentFunction(present); }
    void setFactoryReturnsNull(bool returnsNull) const { nullFunction(returnsNull); }

private:
    QLibrary library;
    const char *(*callsFunction)() = nullptr;
    void (*clearFunction)() = nullptr;
    void (*agentFunction)(int) = nullptr;
    void (*nullFunction)(int) = nullptr;
};

#endif // COMPANIONCONTROL_H
