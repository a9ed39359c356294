#include "TsiLangDispatcher.h"

#include <QCoreApplication>

TsiLangDispatcher::TsiLangDispatcher(QObject* parent) : QObject(parent)
{
}

TsiLangDispatcher::~TsiLangDispatcher()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QStringList TsiLangDispatcher::langNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void TsiLangDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > numOfLanguages())
        language = 1;
    if (language == m_active)
        return;
    m_active = language;
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    static const char* const codes[] = {"pt", "es", "en"};
    if (language != 1
        && m_translator.load(QStringLiteral(":/i18n/zid050_%1.qm").arg(QLatin1String(codes[language - 1]))))
        m_installed = QCoreApplication::installTranslator(&m_translator);
    emit languageChanged(language);
}
