/*
 * Switches the module's Qt translation by language number through one QTranslator. It is removed
 * and reloaded on each change, and removed again at destruction if it is still installed.
 */
#include "TsiLangDispatcher.h"

#include <QCoreApplication>
#include <QDebug>

TsiLangDispatcher::TsiLangDispatcher(QObject* parent)
    : QObject(parent)
{}

TsiLangDispatcher::~TsiLangDispatcher()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QStringList TsiLangDispatcher::langNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

QString TsiLangDispatcher::translationFile(int language) const
{
    static const char* const codes[] = {nullptr, "es", "en"};
    // Slot 0 stands for Portuguese, which has no file. With the default path, language 3 gives
    // ":/i18n/zid050_en.qm".
    if (language < 2 || language > numOfLanguages())
        return {};
    return m_path + QStringLiteral("/zid050_%1.qm").arg(QLatin1String(codes[language - 1]));
}

void TsiLangDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > numOfLanguages())
        language = 1;
    if (language == m_active)
        return;
    m_active = language;
    if (m_installed) {
        // The old translation comes off before the load, so a failed load leaves the Portuguese
        // texts, not the previous language.
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    const QString file = translationFile(language);
    if (!file.isEmpty()) {
        if (m_translator.load(file))
            m_installed = QCoreApplication::installTranslator(&m_translator);
        else
            qWarning().noquote() << "ZID050: the" << langNames().at(language - 1) << "translation file" << file
                                 << "could not be loaded; the texts stay in Portuguese";
    }
    // Sent even when the load failed, since the active number has already changed.
    emit languageChanged(language);
}
