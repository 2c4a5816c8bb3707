#include <QtCore/QObject>
#include <QtCore/QtPlugin>

// A valid Qt plug-in whose root object does not implement OkelInterface.
class OtherPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.example.OtherPlugin")
};

#include "otherplugin.moc"
