/*
 * Keeps what the host sets and loads the language codes at construction, before a derived
 * constructor loops over them.
 */
#include "okeldealer.h"

#include "bundlevocabulary_p.h"

OkelDealer::OkelDealer(QObject *parent)
    : QObject(parent),
      languages(OkelBundle::languageCodes())
{
}

OkelDealer::~OkelDealer() = default;

void OkelDealer::setVersion(const QString &text)
{
    version = text;
}

QString OkelDealer::getToken() const
{
    return stid;
}
