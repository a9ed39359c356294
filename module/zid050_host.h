#pragma once
// The host's side of the module boundary, shared by the reference host, the
// module tests and the benchmark: the "*BDE*" session rows a host writes
// before DBSync, and one run-time load of libzid050 with its three entry
// points resolved. Header only: hosts load the module, they never link it.

#include "hostsupport.h"
#include "zid050.h"

#include <QLibrary>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace zidhost {

// Writes each (name, value) as a "*BDE*" row of the host's session table, in
// list order (positions 1, 2, ...); DBSync turns them into "NAME=value".
inline void writeSessionRows(QSqlDatabase& connection, const QList<QPair<QString, QString>>& rows)
{
    int position = 0;
    for (const auto& [name, value] : rows)
        hostdb::execWith(connection,
                         QStringLiteral("INSERT INTO varko.varko_session (name, c_value, n_value) VALUES (?, ?, ?)"),
                         {QStringLiteral("*BDE*") + name, value, ++position});
}

// One load of the library; unloaded when it goes out of scope. Throws
// std::runtime_error when the file cannot be loaded or an entry point is missing.
class Library {
public:
    explicit Library(const QString& path)
        : m_library(path)
    {
        if (!m_library.load())
            throw std::runtime_error(qPrintable(m_library.errorString()));
        dbSync = resolve<ZidDBSync>("DBSync");
        report = resolve<ZidReport>("Ex_F_RSaldoDisponivelVencimento");
        libExit = resolve<ZidLibExit>("LibExit");
    }
    ~Library() { unload(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void unload()
    {
        if (m_library.isLoaded())
            m_library.unload();
    }

    ZidDBSync dbSync = nullptr;
    ZidReport report = nullptr;
    ZidLibExit libExit = nullptr;

private:
    template <class F>
    F resolve(const char* name)
    {
        auto f = reinterpret_cast<F>(m_library.resolve(name));
        if (!f)
            throw std::runtime_error(
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), m_library.errorString())));
        return f;
    }

    QLibrary m_library;
};

}  // namespace zidhost
