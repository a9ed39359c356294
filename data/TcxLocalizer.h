#pragma once
// Translates Qt's own texts (buttons of standard dialogs, context menus of
// edit controls) from the localizer file that ships beside the host
// executable. The file is an ini file: each [section] is one language, in
// file order; each line "source=translation" gives the translation of one of
// Qt's source texts (surrounding double quotes of the value are dropped;
// lines starting with ';' or '#' are comments).

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QVector>

class TcxLocalizer : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Throws std::runtime_error when the file cannot be read.
    void loadFromFile(const QString& fileName);
    // Parses the text of a localizer file (replaces what was loaded).
    void loadFromText(const QString& text);
    QStringList languages() const;

    int languageIndex() const { return m_index; }
    // Counts from 0; limited to the languages present.
    void setLanguageIndex(int index);

    bool active() const { return m_active; }
    // Installs the translator on the application (or removes it).
    void setActive(bool on);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    QVector<Language> m_languages;
    int m_index = 0;
    bool m_active = false;
};
