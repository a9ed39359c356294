#pragma once
// The host's database as libzid050 needs it: a connection opened from a
// connection string, the handle DBSync takes, and the "*BDE*" session rows a
// host writes before each DBSync. Library zid050db (CMake ZID050::db,
// pkg-config zid050). Errors are std::runtime_error; their text never shows
// a password. Open it after loading libzid050: Qt loads its database drivers
// only in a process with an application object, which the module makes when
// the host has none.
//
//   zid050::HostDatabase db("postgresql://erp@/var/run/postgresql:5432/erp");
//   db.startSession(1);
//   db.writeSessionRows({{"LANGUAGE", "1"}, {"DEFAULT COMPANY", "1"}});
//   dbSync(0, db.handle(), 0);   // from dlopen/dlsym of libzid050.so.1

#include <memory>
#include <string>
#include <utility>
#include <vector>

#define ZID050_DB_API __attribute__((visibility("default")))

namespace zdb {
struct Handle;  // handed to DBSync as it is
}

namespace zid050 {

class ZID050_DB_API HostDatabase {
public:
    // "sqlite:DIR", "postgresql://USER@HOST:PORT/DB" (HOST may be a socket
    // folder) or "odbc:DSN". On SQLite the host's functions are installed on
    // the connection, as the reference host database expects.
    explicit HostDatabase(const std::string& url);
    ~HostDatabase();  // closes the connection; call LibExit before
    HostDatabase(const HostDatabase&) = delete;
    HostDatabase& operator=(const HostDatabase&) = delete;

    // Valid while this object lives.
    const zdb::Handle* handle() const;
    // What the suite's host does after logging in: the session's language
    // settings and, when company is above 0, its current company.
    void startSession(int company);
    // Each (name, value) as a "*BDE*" row, positions in list order; DBSync
    // reads and deletes them.
    void writeSessionRows(const std::vector<std::pair<std::string, std::string>>& rows);
    // The connection string without its password.
    std::string displayUrl() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zid050
