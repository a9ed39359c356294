#pragma once
// Renders report ZID050 without a display: the report window is created
// hidden on the host database, the choices are set as a user would, every
// dialog is answered from a script, and the print base's exports write the
// files. Shared by "zid050 render", "zid050 demo" and the benchmarks.

#include <QDate>
#include <QString>
#include <QStringList>

namespace render {

struct Job {
    QString url;            // host database
    double company = 1;
    QDate from, to;
    bool sintetico = false; // else the analytic variant
    QString pdf, xlsx;      // empty: not written
    int language = 1;
    bool force = false;     // replace existing files
};

struct Outcome {
    int exitCode = 0;       // 0 written, 1 database/engine/I-O error, 2 bad choice, 3 no data
    QString message;        // one line for the user when exitCode != 0
    QStringList written;    // paths of the files written
};

Outcome run(const Job& job);

} // namespace render
