// A sorted, filtered lookup over a big table: the time from the search until
// the grid holds its rows, through TF_PesquisaGlobal2 (filter bound, marker
// lines, model filled), beside the database's own time for the same
// statement run and fetched directly.
//   lookup_bench URL [TABLE] [COLUMN] [VALUE]

#include "TF_PesquisaGlobal2.h"
#include "hostsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: lookup_bench URL [TABLE] [COLUMN] [VALUE]\n";
        return 2;
    }
    const QString table = args.value(2, QStringLiteral("varko_pec.carcaca_pesagem"));
    const QString column = args.value(3, QStringLiteral("id_lote_abate"));
    const QString value = args.value(4, QStringLiteral("1"));
    hostdb::installOpenHook();
    zdb::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(args[1]);
    QTextStream out(stdout);
    const QString sql = QStringLiteral("select * from ") + table;
    const int runs = 5;
    QList<qint64> lookup, direct, opening;
    int rows = 0;
    try {
        TF_PesquisaGlobal2 dialog;
        QTimer::singleShot(0, &dialog, [&] {
            const int c = dialog.ComboBox1->findText(column, Qt::MatchFixedString);
            dialog.ComboBox1->setCurrentIndex(c);
            dialog.ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
            dialog.Word_Search->setText(value);
            dialog.DBGrid1->horizontalHeader()->sectionClicked(std::max(0, c));  // sorted
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                dialog.B_Pesquisa->click();
                QApplication::processEvents();
                lookup << t.nsecsElapsed() / 1000;
            }
            rows = dialog.DBGrid1->model()->rowCount();
            // The database alone: the same text and bound value, every row fetched.
            const QString text = dialog.Query.text().replace(QStringLiteral(":ValorPesquisa"), QStringLiteral("?"));
            QSqlDatabase db = database.connection();
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.prepare(text);
                q.addBindValue(value + QLatin1Char('%'));
                q.exec();
                int n = 0;
                while (q.next())
                    ++n;
                direct << t.nsecsElapsed() / 1000;
            }
            dialog.done(QDialog::Rejected);
        });
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(0, [&] { opening << t.nsecsElapsed() / 1000; });
        dialog.Open(sql, 1, 1, 1, pgWordSearch);
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    std::sort(lookup.begin(), lookup.end());
    std::sort(direct.begin(), direct.end());
    out << "table " << table << ", filter " << column << " Iniciado '" << value << "', sorted by " << column << ", "
        << rows << " rows\n";
    out << "opening the unfiltered lookup (all rows into the grid): " << opening.value(0) / 1000.0 << " ms\n";
    out << "filtered, sorted lookup until the grid holds its rows, median of " << runs << ": "
        << lookup[runs / 2] / 1000.0 << " ms\n";
    out << "database alone, same statement, every row fetched, median of " << runs << ": " << direct[runs / 2] / 1000.0
        << " ms\n";
    return 0;
}
