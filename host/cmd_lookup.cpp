// zid050 lookup: one of the module's lookup dialogs over a statement on the
// host database. With a display the user picks the row; without one the
// dialog runs its search unseen and OK takes the row it lands on. The row
// chosen is printed as TSV.

#include "cli.h"
#include "commands.h"
#include "render.h"

#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "Application.h"
#include "DialogService.h"
#include "zdb.h"
#include "Error.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// The checked options in the form runLookup needs: dialog is word, predicate2 or predicate5, and
// resultField counts from 1.
struct Choices {
    QString dialog, sql, value, column, op, letterCase;
    int resultField = 1;
    bool wordSearch = true;
    bool headless = true;
};

// What happened inside the dialog's modal loop.
struct Run {
    // Stays kOk until a step fails or finds nothing. message is what reportError prints, and
    // header and row are filled only when a row is chosen.
    int exitCode = cli::kOk;
    QString message;
    QStringList header, row;
};

// Backslash is escaped first, so the escapes added for tab, newline and carriage return are not
// doubled: a value of a, tab, b becomes a\tb, and a backslash becomes two. A null value becomes an
// empty field.
QString tsvField(const QVariant& value)
{
    QString text = value.isNull() ? QString() : value.toString();
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\t', QStringLiteral("\\t"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

// Selects the item named text in a list, or says which names it offers.
QString select(QComboBox* box, const QString& what, const QString& text)
{
    // MatchFixedString compares the whole text without regard to case, so "nome" selects an item
    // "Nome".
    const int i = box->findText(text, Qt::MatchFixedString);
    if (i >= 0) {
        box->setCurrentIndex(i);
        return {};
    }
    QStringList offered;
    for (int k = 0; k < box->count(); ++k)
        offered << box->itemText(k);
    // The refusal lists every item the box holds, so a user can see the names it accepts.
    return QStringLiteral("unknown %1: %2 (one of: %3)")
        .arg(what, zdb::elided(text), offered.join(QStringLiteral(", ")));
}

// Sets the search line as the options give it; the refusal, if any.
QString preset(LookupDialog& dialog, const Choices& c)
{
    // Only the word dialog picks its operator with radio buttons; every other dialog is handled as
    // a PredicateLookupDialog with combo boxes.
    if (auto* word = qobject_cast<TF_PesquisaGlobal*>(&dialog)) {
        if (!c.op.isEmpty()) {
            const QStringList ops{QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado")};
            // Case-sensitive. The index chooses the radio button at the same position: "Iniciado"
            // checks RadioButton2.
            const int i = ops.indexOf(c.op);
            if (i < 0)
                return QStringLiteral("unknown operator: %1 (one of: %2)")
                    .arg(zdb::elided(c.op), ops.join(QStringLiteral(", ")));
            QRadioButton* radios[] = {word->RadioButton1, word->RadioButton2, word->RadioButton3};
            radios[i]->setChecked(true);
        }
        word->Word_Search->setText(c.value);
        return {};
    }
    auto& predicate = static_cast<PredicateLookupDialog&>(dialog);
    if (!c.column.isEmpty())
        if (QString refused = select(predicate.ComboBox1, QStringLiteral("column"), c.column); !refused.isEmpty())
            return refused;
    if (!c.op.isEmpty())
        if (QString refused = select(predicate.ComboBox2, QStringLiteral("operator"), c.op); !refused.isEmpty())
            return refused;
    // "upper", the default, checks no button and leaves whatever the dialog already has checked.
    if (c.letterCase == QLatin1String("lower"))
        predicate.RadioMinuscula->setChecked(true);
    else if (c.letterCase == QLatin1String("exact"))
        predicate.RadioIdentico->setChecked(true);
    predicate.Word_Search->setText(c.value);
    return {};
}

// Without a display: the search, then OK on the row the grid lands on.
void answer(LookupDialog& dialog, const Choices& c, Run& run)
{
    try {
        if (QString refused = preset(dialog, c); !refused.isEmpty()) {
            run = {cli::kUsage, refused, {}, {}};
            dialog.done(QDialog::Rejected);
            return;
        }
        // An empty value skips the search and leaves the grid as the dialog opened it.
        if (!c.value.isEmpty())
            dialog.searchClick();
    } catch (const zapp::SilentAbort&) {
        // Several rows found: the grid is on the first one.
    } catch (const zcore::Error& error) {
        run = {cli::kFailure, error.message(), {}, {}};
        dialog.done(QDialog::Rejected);
        return;
    }
    if (!dialog.isVisible())
        return;  // closed itself on the one row found
    // An empty result is rejected here with status 3 instead of pressing OK.
    if (dialog.DataSource1->rowCount() == 0) {
        run = {cli::kNoData, QStringLiteral("nothing found"), {}, {}};
        dialog.done(QDialog::Rejected);
        return;
    }
    // OK is clicked as a user would click it; the row is copied by the accepted handler in
    // runLookup if the dialog accepts.
    dialog.B_OK->click();
}

Run runLookup(const Choices& c)
{
    // Owned here, so the dialog is deleted when runLookup returns. The timer below uses the dialog
    // as its context, so it is dropped if the dialog is gone first.
    std::unique_ptr<LookupDialog> dialog;
    if (c.dialog == QLatin1String("word")) {
        auto* word = new TF_PesquisaGlobal;
        dialog.reset(word);
        // Only the word dialog takes the statement and its settings as members before Open; the
        // predicate dialogs receive them as arguments to Open below.
        word->Query.setText(c.sql);
        word->WordSearch = c.wordSearch;
        word->ResultField = c.resultField;
    } else if (c.dialog == QLatin1String("predicate2")) {
        dialog = std::make_unique<TF_PesquisaGlobal2>();
    } else {
        dialog = std::make_unique<TF_PesquisaGlobal5>();
    }
    // No one scrolls here: the command reads every row at once, so that a
    // failure anywhere in the result fails the command as it always has.
    dialog->Query.setPageSize(0);
    Run run;
    bool chosen = false;
    // Runs on acceptance, with a display or without, and it is the only place that sets chosen.
    QObject::connect(dialog.get(), &QDialog::accepted, dialog.get(), [&] {
        const QueryModel& model = *dialog->DataSource1;
        // The result field is checked against the real column count only here, after the query has
        // run: --result-field 5 on a three-column statement gives status 2.
        if (c.resultField > model.columnCount()) {
            run = {cli::kUsage,
                   QStringLiteral("result field %1 outside the query's %2 columns")
                       .arg(c.resultField)
                       .arg(model.columnCount()),
                   {},
                   {}};
            return;
        }
        // OK on an empty grid chooses nothing, with a display as without.
        if (model.rowCount() == 0) {
            run = {cli::kNoData, QStringLiteral("nothing found"), {}, {}};
            return;
        }
        const QModelIndex current = dialog->DBGrid1->currentIndex();
        // Without a current index, the first row is taken.
        const int r = current.isValid() ? current.row() : 0;
        // Every column of the row is printed, not only the result field, each with its field name
        // in the header.
        for (int col = 0; col < model.columnCount(); ++col) {
            run.header << tsvField(model.fieldName(col));
            run.row << tsvField(model.value(r, col));
        }
        chosen = true;
    });
    // A zero-delay timer fires once the event loop started by Open is running, so the presets and
    // the search act on the open dialog.
    QTimer::singleShot(0, dialog.get(), [&] {
        if (c.headless) {
            answer(*dialog, c, run);
        } else if (QString refused = preset(*dialog, c); !refused.isEmpty()) {
            run = {cli::kUsage, refused, {}, {}};
            dialog->done(QDialog::Rejected);
        } else if (!c.value.isEmpty() && dialog->Pesquisar1->isEnabled()) {
            dialog->Pesquisar1->trigger();  // errors shown as a user meets them
        }
    });

    try {
        // The style follows --mode: word gives the search line, single gives none.
        const pgStyle style = c.wordSearch ? pgWordSearch : pgSingle;
        if (auto* word = qobject_cast<TF_PesquisaGlobal*>(dialog.get()))
            word->Open();
        else if (auto* p2 = qobject_cast<TF_PesquisaGlobal2*>(dialog.get()))
            p2->Open(c.sql, c.resultField, 1, 1, style);
        else
            static_cast<TF_PesquisaGlobal5*>(dialog.get())->Open(c.sql, c.resultField, 1, 1, style);
    } catch (const zcore::Error& error) {
        // An error raised after a step already set a status keeps that earlier status and message.
        if (run.exitCode == cli::kOk)
            run = {cli::kFailure, error.message(), {}, {}};
    } catch (const std::exception& error) {
        if (run.exitCode == cli::kOk)
            run = {cli::kFailure, QString::fromUtf8(error.what()), {}, {}};
    }
    // A loop that ended without acceptance, for example when the user cancelled, gives status 3.
    if (run.exitCode == cli::kOk && !chosen)
        run = {cli::kNoData, QStringLiteral("no row chosen"), {}, {}};
    return run;
}

}  // namespace

int cmdLookup(const QStringList& args)
{
    // Validates every option before a session opens, then runs the dialog and prints two
    // tab-separated lines: the field names and the chosen row.
    cli::CommandLine cl(QStringLiteral("lookup"),
                        QStringLiteral("Opens a lookup dialog over a statement and prints the row chosen as TSV.\n"
                                       "Without a display the search runs unseen and OK takes the first row found."));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Host database."), QStringLiteral("URL"));
    const QCommandLineOption dialog(QStringLiteral("dialog"), QStringLiteral("word, predicate2 or predicate5."),
                                    QStringLiteral("DIALOG"));
    const QCommandLineOption sql(
        QStringLiteral("sql"),
        QStringLiteral("The statement; for word with --mode word, with a parameter :WordSearch."),
        QStringLiteral("TEXT"));
    const QCommandLineOption resultField(QStringLiteral("result-field"),
                                         QStringLiteral("The dialog's result field, from 1."), QStringLiteral("N"),
                                         QStringLiteral("1"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("single (no search line) or word."),
                                  QStringLiteral("MODE"), QStringLiteral("word"));
    const QCommandLineOption value(QStringLiteral("value"), QStringLiteral("The text to search for."),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption column(QStringLiteral("column"), QStringLiteral("Column searched (predicate dialogs)."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption op(
        QStringLiteral("operator"),
        QStringLiteral("Operator as the dialog lists it (Contendo, Iniciado, Finalizado, =, <, ...)."),
        QStringLiteral("NAME"));
    const QCommandLineOption letterCase(QStringLiteral("case"),
                                        QStringLiteral("upper, lower or exact (predicate dialogs)."),
                                        QStringLiteral("CASE"), QStringLiteral("upper"));
    cl.parser().addOptions({db, dialog, sql, resultField, mode, value, column, op, letterCase});
    if (const auto stop = cl.parse(args, {db, dialog, sql}))
        return *stop;
    const QCommandLineParser& p = cl.parser();

    if (const QString problem = cli::connectionProblem(p.value(db)); !problem.isEmpty())
        return cl.usageError(problem);
    Choices c;
    c.dialog = p.value(dialog);
    if (!QStringList{"word", "predicate2", "predicate5"}.contains(c.dialog))
        return cl.usageError(
            QStringLiteral("unknown dialog: %1 (word, predicate2 or predicate5)").arg(zdb::elided(c.dialog)));
    c.sql = p.value(sql);
    if (c.sql.trimmed().isEmpty())
        return cl.usageError(QStringLiteral("empty statement"));
    bool ok = false;
    c.resultField = p.value(resultField).toInt(&ok);
    if (!ok || c.resultField < 1)
        return cl.usageError(QStringLiteral("invalid result field: %1").arg(zdb::elided(p.value(resultField))));
    const QString m = p.value(mode);
    if (m != QLatin1String("single") && m != QLatin1String("word"))
        return cl.usageError(QStringLiteral("unknown mode: %1 (single or word)").arg(zdb::elided(m)));
    c.wordSearch = m == QLatin1String("word");
    c.letterCase = p.value(letterCase);
    if (!QStringList{"upper", "lower", "exact"}.contains(c.letterCase))
        return cl.usageError(QStringLiteral("unknown case: %1 (upper, lower or exact)").arg(zdb::elided(c.letterCase)));
    // In single mode there is no search line, so any search option given is refused. --case is
    // refused only when given explicitly, because isSet ignores defaults.
    for (const QCommandLineOption* o : {&value, &column, &op, &letterCase})
        if (!c.wordSearch && p.isSet(*o))
            return cl.usageError(
                QStringLiteral("--%1 needs the search line (--mode word)").arg(o->names().constFirst()));
    // The word dialog has no column box and no case buttons.
    if (c.dialog == QLatin1String("word"))
        for (const QCommandLineOption* o : {&column, &letterCase})
            if (p.isSet(*o))
                return cl.usageError(QStringLiteral("--%1 is for the predicate dialogs").arg(o->names().constFirst()));
    c.value = p.value(value);
    c.column = p.value(column);
    c.op = p.value(op);
    c.headless = headless();

    Run run;
    try {
        render::HostSession session(p.value(db), 0, 1, c.headless);
        // The session stays alive while runLookup runs, so its recorded messages can be read
        // afterwards. In a headless run, nothing found together with a recorded message becomes
        // status 1 with the last message.
        run = runLookup(c);
        // What a guarded handler reported while the dialog ran.
        if (c.headless && run.exitCode == cli::kNoData && !session.dialogs().messages.isEmpty())
            run = {cli::kFailure, session.dialogs().messages.constLast().text, {}, {}};
    } catch (const zcore::Error& error) {
        run = {cli::kFailure, error.message(), {}, {}};
    } catch (const std::exception& error) {
        run = {cli::kFailure, QString::fromUtf8(error.what()), {}, {}};
    }
    if (run.exitCode != cli::kOk) {
        // simplified folds a multi-line message onto the single line reportError writes.
        cli::reportError(cl.command(), run.message.simplified());
        return run.exitCode;
    }
    cli::Output out;
    // Each field was escaped by tsvField, so a tab or newline inside a value cannot split a column
    // or a line.
    out.stream() << run.header.join(u'\t') << "\n" << run.row.join(u'\t') << "\n";
    return out.finish(cl.command()) ? cli::kOk : cli::kFailure;
}
