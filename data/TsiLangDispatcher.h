#pragma once
// The module's language dispatcher: 1 Portuguese (the source language of
// every text), 2 Spanish, 3 English. Switching installs the module's Qt
// translation for the language, so windows retranslate on LanguageChange and
// windows created later come up in it; languageChanged() tells windows that
// keep their own tables of texts.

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
    static QStringList langNames(); // "Portuguese", "Spanish", "English"
    QString language() const { return langNames().at(m_active - 1); }

signals:
    void languageChanged(int language);

private:
    int m_active = 1;
    QTranslator m_translator;
    bool m_installed = false;
};
