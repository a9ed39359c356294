// A sorted, filtered lookup over a big table: the time from the search until
// the grid holds its rows, through TF_PesquisaGlobal2 (filter bound, marker
// lines, model filled), beside the database's own time for the same
// statement run and fetched directly. The opening of the unfiltered lookup
// is shown beside the database's own client (sqlite3, psql) running the same
// statement and writing every row.
//   lookup_bench URL [TABLE] [COLUMN] [VALUE]

#include "TF_PesquisaGlobal2.h"
#include "hostsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

// Takes the URL and an optional table, column and value, and does the timed dialog work inside
// queued timers. It then times the external client and sorts each list. Element 0 is printed as
// the minimum and element runs / 2 as the median, which is the third of five. Times are shown in
// milliseconds.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: lookup_bench URL [TABLE] [COLUMN] [VALUE]\n";
        return 2;
    }
    // args.value returns the default when the index is past the end, so "lookup_bench URL" filters
    // carcaca_pesagem on id_lote_abate with value 1.
    const QString table = args.value(2, QStringLiteral("varko_pec.carcaca_pesagem"));
    const QString column = args.value(3, QStringLiteral("id_lote_abate"));
    const QString value = args.value(4, QStringLiteral("1"));
    hostdb::installOpenHook();
    zdb::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(args[1]);
    QTextStream out(stdout);
    // The unfiltered statement is opened by the dialog and also run by the client program below.
    const QString sql = QStringLiteral("select * from ") + table;
    const int runs = 5;
    // Every time is stored in microseconds (nanoseconds / 1000) and is divided by 1000.0 again
    // only when printed.
    QList<qint64> lookup, direct, opening;
    int rows = 0;
    try {
        TF_PesquisaGlobal2 dialog;
        // A zero-delay timer fires only once an event loop runs, so queuing this before Open makes
        // the whole measurement happen while the dialog is open. Because the dialog is the context
        // object, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [&] {
            // findText gives -1 when no combo entry matches the column. The std::max below then
            // sends the header click to section 0.
            const int c = dialog.ComboBox1->findText(column, Qt::MatchFixedString);
            dialog.ComboBox1->setCurrentIndex(c);
            dialog.ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
            dialog.Word_Search->setText(value);
            // Emits the header's click signal directly, as a click on that title would, so the
            // searches below come back sorted by that column.
            dialog.DBGrid1->horizontalHeader()->sectionClicked(std::max(0, c));  // sorted
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                dialog.B_Pesquisa->click();
                // Lets queued work started by the click, such as filling the grid, run before the
                // clock is read.
                QApplication::processEvents();
                lookup << t.nsecsElapsed() / 1000;
            }
            // The row count left by the last of the five searches, printed in the summary line.
            rows = dialog.DBGrid1->model()->rowCount();
            // The database alone: the same text and bound value, every row fetched.
            const QString text = dialog.Query.text().replace(QStringLiteral(":ValorPesquisa"), QStringLiteral("?"));
            QSqlDatabase db = database.connection();
            // Each run prepares the dialog's statement with its named placeholder :ValorPesquisa
            // turned into a positional ?, so addBindValue can supply it.
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                QSqlQuery q(db);
                // Forward-only keeps the driver from holding rows for scrolling back, so the loop
                // pays only for running and fetching.
                q.setForwardOnly(true);
                q.prepare(text);
                // A trailing % is appended, so the default value 1 is bound as '1%'.
                q.addBindValue(value + QLatin1Char('%'));
                q.exec();
                int n = 0;
                while (q.next())
                    ++n;
                direct << t.nsecsElapsed() / 1000;
            }
            // Closes the dialog so the Open call below can return and main goes on to the client
            // runs.
            dialog.done(QDialog::Rejected);
        });
        QElapsedTimer t;
        t.start();
        // Queued after the first timer. It records the microseconds from here until an event loop
        // first processes it, and this is printed as the opening time.
        QTimer::singleShot(0, [&] { opening << t.nsecsElapsed() / 1000; });
        dialog.Open(sql, 1, 1, 1, pgWordSearch);
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    // The peer: the database's own client, every row written out.
    const zdb::ConnectionSpec spec = zdb::ConnectionSpec::parse(args[1]);
    QString program;
    QStringList clientArgs;
    if (spec.dialect == zdb::Dialect::SQLite) {
        program = QStringLiteral("sqlite3");
        QString attach;
        // Attaches each *.db file in the URL's folder under its base name, so varko_pec.db becomes
        // schema varko_pec. A name like varko_pec.carcaca_pesagem then resolves on the in-memory
        // main database.
        for (const QFileInfo& f : QDir(spec.path).entryInfoList({QStringLiteral("*.db")}, QDir::Files))
            attach += QStringLiteral("attach '%1' as %2;").arg(f.absoluteFilePath(), f.completeBaseName());
        clientArgs << QStringLiteral("-cmd") << attach << QStringLiteral(":memory:") << sql;
    } else {
        program = QStringLiteral("psql");
        // -X skips the user's startup file and -q quiets messages, so standard output carries the
        // rows.
        clientArgs << QStringLiteral("-X") << QStringLiteral("-q") << QStringLiteral("-h") << spec.host
                   << QStringLiteral("-p") << QString::number(spec.port) << QStringLiteral("-U") << spec.user
                   << QStringLiteral("-c") << sql << spec.database;
    }
    QList<qint64> client;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        // The rows are thrown away, but the time still covers the client producing and writing
        // every one of them.
        p.setStandardOutputFile(QStringLiteral("/dev/null"));
        QElapsedTimer t;
        t.start();
        p.start(program, clientArgs);
        // Waits with no time limit. A failed start or a non-zero exit ends the program with the
        // client's error output.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            QTextStream(stderr) << program << " failed: " << p.readAllStandardError() << "\n";
            return 1;
        }
        client << t.nsecsElapsed() / 1000;
    }
    std::sort(client.begin(), client.end());
    std::sort(lookup.begin(), lookup.end());
    std::sort(direct.begin(), direct.end());
    out << "table " << table << ", filter " << column << " Iniciado '" << value << "', sorted by " << column << ", "
        << rows << " rows\n";
    // value(0) yields 0 if the opening timer never fired.
    out << "opening the unfiltered lookup (its first page in the grid): " << opening.value(0) / 1000.0 << " ms\n";
    out << program << ", same statement, every row written, min/median of " << runs << ": " << client[0] / 1000.0
        << " / " << client[runs / 2] / 1000.0 << " ms\n";
    out << "filtered, sorted lookup until the grid holds its rows, median of " << runs << ": "
        << lookup[runs / 2] / 1000.0 << " ms\n";
    out << "database alone, same statement, every row fetched, median of " << runs << ": " << direct[runs / 2] / 1000.0
        << " ms\n";
    return 0;
}
