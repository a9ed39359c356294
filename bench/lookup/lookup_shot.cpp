// Pictures of the lookup dialogs, each taken inside its own modal loop after
// a search and a title click, on a demo host database made by
// `zid050 demo-db --db URL`.
//   lookup_shot URL DIR

#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_RelatorioExportar.h"
#include "hostsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Queues act, a round of event processing, the picture and the closing on a zero-delay timer. It
// must therefore be called before the dialog's Open, because the timer fires only once an event
// loop runs. The dialog as context object drops the call if the dialog is destroyed first.
void shoot(QDialog* dialog, const QString& path, std::function<void()> act)
{
    // Captures by value: the pointer, the path and act must still exist when the timer fires,
    // after shoot has returned.
    QTimer::singleShot(0, dialog, [=] {
        act();
        // Lets repaints and queued model updates caused by act land before grab.
        QApplication::processEvents();
        if (!dialog->grab().save(path))
            QTextStream(stderr) << "cannot write " << path << "\n";
        // Ends the dialog so its Open returns and main can set up the next one.
        dialog->done(QDialog::Rejected);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: lookup_shot URL DIR\n";
        return 2;
    }
    const QString dir = args[2];
    hostdb::installOpenHook();
    zdb::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(args[1]);
    const QString parties =
        QStringLiteral("select e.id_entidade as codigo, e.nome, e.cpf_cnpj from varko_ven.entidade e");
    try {
        TF_PesquisaGlobal2 predicate2;
        shoot(&predicate2, dir + QStringLiteral("/lookup-predicate2.png"), [&] {
            predicate2.Word_Search->setText(QStringLiteral("ltda"));
            predicate2.B_Pesquisa->click();
            // The title of column 1 is clicked after the search, so the picture shows the found
            // rows ordered by that column.
            predicate2.DBGrid1->horizontalHeader()->sectionClicked(1);
        });
        predicate2.Open(parties, 1, 2, 1, pgWordSearch);

        TF_PesquisaGlobal5 predicate5;
        shoot(&predicate5, dir + QStringLiteral("/lookup-predicate5.png"),
              [&] { predicate5.Word_Search->setText(QStringLiteral("a")); });
        predicate5.Open(
            QStringLiteral("select e.id_entidade as \"ROWID\", e.nome, e.cpf_cnpj from varko_ven.entidade e"), 1, 2, 1,
            pgWordSearch, QStringLiteral("nome"));

        TF_PesquisaGlobal word;
        // Query and WordSearch are set before Open, and the statement carries the :WordSearch
        // placeholder.
        word.Query.setText(parties + QStringLiteral(" where upper(e.nome) like :WordSearch"));
        word.WordSearch = true;
        shoot(&word, dir + QStringLiteral("/lookup-word.png"), [&] {
            word.Word_Search->setText(QStringLiteral("s"));
            word.B_Pesquisa->click();
            // The same title is clicked twice, so the picture shows the state after the second
            // click.
            word.DBGrid1->horizontalHeader()->sectionClicked(1);
            word.DBGrid1->horizontalHeader()->sectionClicked(1);
        });
        word.Open();

        // The export destination dialog of the report windows.
        auto* exportar = TF_Single_Form5::create<TF_RelatorioExportar>();
        // Not modal: the dialog is shown, given one round of events for layout and painting,
        // grabbed, and then deleted here.
        exportar->show();
        exportar->caminho->setText(QStringLiteral("/home/usuario/relatorios/saldo-disponivel"));
        QApplication::processEvents();
        exportar->grab().save(dir + QStringLiteral("/export-dialog.png"));
        delete exportar;
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    return 0;
}
