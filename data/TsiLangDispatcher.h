#pragma once
// The module's language dispatcher: 1 Portuguese (the source language of
// every text), 2 Spanish, 3 English. Switching installs the module's Qt
// translation for the language (zid050_es.qm, zid050_en.qm, built from
// data/translations and embedded under :/i18n), so windows retranslate on
// LanguageChange and windows created later come up in it; languageChanged()
// tells windows that keep their own tables of texts. A translation that
// cannot be loaded leaves the Portuguese texts and says so on standard error.

#include <QObject>
#include <QStringList>
#include <QTranslator>

class TsiLangDispatcher : public QObject {
    Q_OBJECT

public:
    explicit TsiLangDispatcher(QObject* parent = nullptr);
    ~TsiLangDispatcher() override;

    int activeLanguage() const { return m_active; }
    // A number outside 1..numOfLanguages() selects 1; the active language
    // again changes nothing.
    void setActiveLanguage(int language);
    int numOfLanguages() const { return int(langNames().size()); }
    static QStringList langNames();  // "Portuguese", "Spanish", "English"
    QString language() const { return langNames().at(m_active - 1); }

    // The folder of the translation files; ":/i18n" unless set.
    QString translationPath() const { return m_path; }
    void setTranslationPath(const QString& path) { m_path = path; }
    // The file that holds a language's translation (empty for Portuguese).
    QString translationFile(int language) const;

signals:
    void languageChanged(int language);

private:
    int m_active = 1;
    QString m_path = QStringLiteral(":/i18n");
    QTranslator m_translator;
    bool m_installed = false;
};
