/*
 * Reads a localizer file into one table per language, from source text to translation, and serves
 * the chosen table to Qt as an installed translator. loadFromFile decodes the bytes as UTF-8 and
 * hands them to loadFromText, which rebuilds the tables and then reapplies the current index.
 * setLanguageIndex clamps that index and, while the translator is active, reinstalls it. translate
 * and isEmpty read only the table at the index.
 */
#include "TcxLocalizer.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

void TcxLocalizer::loadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    loadFromText(QString::fromUtf8(file.readAll()));
}

void TcxLocalizer::loadFromText(const QString& text)
{
    // A new load replaces every language read before; nothing is merged.
    m_languages.clear();
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            m_languages.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=', lines with '=' first, and pairs before any section are skipped; a
        // repeated source keeps its last value.
        if (eq <= 0 || m_languages.isEmpty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        m_languages.last().texts.insert(line.left(eq).trimmed(), value);
    }
    setLanguageIndex(m_index);
}

QStringList TcxLocalizer::languages() const
{
    QStringList names;
    for (const Language& l : m_languages)
        names.append(l.name);
    return names;
}

void TcxLocalizer::setLanguageIndex(int index)
{
    // With three languages loaded, 5 becomes 2; with none loaded, the index is 0.
    m_index = qBound(0, index, qMax(0, int(m_languages.size()) - 1));
    if (m_active) {
        // Reinstalling makes every window retranslate.
        setActive(false);
        setActive(true);
    }
}

void TcxLocalizer::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    if (on)
        QCoreApplication::installTranslator(this);
    else
        QCoreApplication::removeTranslator(this);
}

QString TcxLocalizer::translate(const char*, const char* sourceText, const char*, int) const
{
    // An empty result leaves Qt's source text in place.
    if (m_index >= m_languages.size() || !sourceText)
        return {};
    return m_languages.at(m_index).texts.value(QString::fromUtf8(sourceText));
}

bool TcxLocalizer::isEmpty() const
{
    return m_index >= m_languages.size() || m_languages.at(m_index).texts.isEmpty();
}
