/*
 * Wraps a zdb::Database named Host behind HostDatabase, whose public methods take and return
 * std::string. The constructor parses the URL into a connection spec, installs the host open hook
 * and caches the database handle. startSession and writeSessionRows each take the connection and
 * pass it to the host helpers. The constructor and those two methods report zdb::DbError as
 * std::runtime_error with the same message.
 */
#include "zid050_db.h"

#include "hostsupport.h"
#include "zdb.h"
#include "zid050_host.h"

#include <QCoreApplication>

namespace zid050 {
namespace {

QString fromStd(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Only DbError is rewrapped; every other exception passes through unchanged.
template <class F>
auto translated(F&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const zdb::DbError& e) {
        // Same text, one exception type for the host.
        throw std::runtime_error(e.message().toStdString());
    }
}

}  // namespace

struct HostDatabase::Private {
    zdb::ConnectionSpec spec;
    zdb::Database database{QStringLiteral("Host")};
    const zdb::Handle* handle = nullptr;
};

HostDatabase::HostDatabase(const std::string& url)
{
    translated([&] {
        // d is assigned only after every step succeeds, so a failure throws from the constructor
        // without a half-built Private.
        auto p = std::make_unique<Private>();
        p->spec = zdb::ConnectionSpec::parse(fromStd(url));
        hostdb::installOpenHook();
        p->database.setDriverName(fromStd(url));
        p->handle = p->database.handle();
        d = std::move(p);
    });
}

HostDatabase::~HostDatabase() = default;

const zdb::Handle* HostDatabase::handle() const
{
    return d->handle;
}

void HostDatabase::startSession(int company)
{
    translated([&] {
        QSqlDatabase connection = d->database.connection();
        hostdb::startHostSession(connection, company);
    });
}

void HostDatabase::writeSessionRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    translated([&] {
        QList<QPair<QString, QString>> list;
        // Each pair is converted from UTF-8 and keeps the caller's order.
        for (const auto& [name, value] : rows)
            list.append({fromStd(name), fromStd(value)});
        QSqlDatabase connection = d->database.connection();
        zidhost::writeSessionRows(connection, list);
    });
}

std::string HostDatabase::displayUrl() const
{
    return d->spec.displayUrl().toStdString();
}

}  // namespace zid050
