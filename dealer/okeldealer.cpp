#include "okeldealer.h"

OkelDealer::OkelDealer(QObject *parent)
    : QObject(parent),
      languages({ QStringLiteral("cn"), QStringLiteral("tw"), QStringLiteral("en"),
                  QStringLiteral("ar"), QStringLiteral("fr"), QStringLiteral("es"),
                  QStringLiteral("br"), QStringLiteral("kr"), QStringLiteral("it"),
                  QStringLiteral("ru"), QStringLiteral("jp"), QStringLiteral("de"),
                  QStringLiteral("tr"), QStringLiteral("nl"), QStringLiteral("id"),
                  QStringLiteral("hi"), QStringLiteral("th"), QStringLiteral("my"),
                  QStringLiteral("se"), QStringLiteral("cz"), QStringLiteral("vi") })
{
}

OkelDealer::~OkelDealer() = default;

void OkelDealer::setVersion(const QString &version)
{
    this->version = version;
}

QString OkelDealer::getToken() const
{
    return stid;
}
