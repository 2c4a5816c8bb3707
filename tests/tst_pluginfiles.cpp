#include <okel/okelinterface.h>
#include <okel/okelplugin.h>

#include <QtCore/QLibrary>
#include <QtCore/QPluginLoader>
#include <QtTest/QTest>

// This host links one okel file and loads both: each must answer with its own
// code. On ELF, without each file binding its own definitions, the loaded
// file's constructor, virtual tables and meta-objects would be the linked
// file's, and its root object would create the linked file's dealer.
class tst_PluginFiles : public QObject
{
    Q_OBJECT

private slots:
    void ownClasses_data();
    void ownClasses();
};

namespace {

// What each dealer answers before any language is set: the Windows dealer
// "0" for the identifiers it cannot read, the bundle dealer empty texts.
QString pidBeforeLanguage(bool windowsDealer)
{
    return windowsDealer ? QStringLiteral("0") : QString();
}

const void *resolved(QLibrary &library, const char *symbol)
{
    return reinterpret_cast<const void *>(library.resolve(symbol));
}

} // namespace

void tst_PluginFiles::ownClasses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("windowsDealer");

#if defined(OKEL_LINKED_DEALER_win)
    const bool linkedIsWindows = true;
#else
    const bool linkedIsWindows = false;
#endif
    QTest::newRow("the linked file") << QStringLiteral(OKEL_LINKED_FILE) << true << linkedIsWindows;
    QTest::newRow("the other dealer's file") << QStringLiteral(OKEL_LOADED_FILE) << false
                                            << !linkedIsWindows;
}

void tst_PluginFiles::ownClasses()
{
    QFETCH(QString, file);
    QFETCH(bool, linked);
    QFETCH(bool, windowsDealer);

    QPluginLoader loader(file);
    QObject *root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    auto *okel = qobject_cast<OkelInterface *>(root);
    QVERIFY(okel);

    // Virtual calls through the interface reach the file's own dealer.
    QCOMPARE(okel->getPid(), pidBeforeLanguage(windowsDealer));
    QCOMPARE(okel->getMainPID(), pidBeforeLanguage(windowsDealer));
    QCOMPARE(okel->getVersion(), QStringLiteral("1.2.1.0"));

    // The object's meta-objects are the file's own, and so is its virtual
    // table; only the linked file's are this program's.
    QLibrary library(file);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const void *pluginMeta = resolved(library, "_ZN10OkelPlugin16staticMetaObjectE");
    const void *interfaceMeta = resolved(library, "_ZN13OkelInterface16staticMetaObjectE");
    QVERIFY(pluginMeta && interfaceMeta);
    QCOMPARE(static_cast<const void *>(root->metaObject()), pluginMeta);
    QCOMPARE(static_cast<const void *>(root->metaObject()->superClass()), interfaceMeta);
    QCOMPARE(pluginMeta == &OkelPlugin::staticMetaObject, linked);
    QCOMPARE(QString::fromLatin1(root->metaObject()->className()), QStringLiteral("OkelPlugin"));
#if defined(Q_OF_ELF)
    // The address point of an Itanium virtual table lies two words in.
    const auto *table = static_cast<const char *>(resolved(library, "_ZTV10OkelPlugin"));
    QVERIFY(table);
    const void *objectTable = *reinterpret_cast<void *const *>(root);
    QCOMPARE(objectTable, static_cast<const void *>(table + 2 * sizeof(void *)));
#endif
}

QTEST_GUILESS_MAIN(tst_PluginFiles)
#include "tst_pluginfiles.moc"
