// The error dialog and the accounting inconsistency viewer on SQLite and
// PostgreSQL: which path a message takes, the host's wording, what survives a
// failing translation or accounting step, the real window (Enter, clipboard,
// an exception while it is modal) and the viewer's grid and printed report.

#include "TDataModule_Library.h"
#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "Application.h"
#include "DialogService.h"
#include "hostsupport.h"
#include "testdb.h"
#include "testtools.h"
#include "zdb.h"
#include "Report.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using testdb::Backend;
using testdb::TestDatabase;

namespace {

// A host database with the demo's pending inconsistencies (company 1), and the
// module's database "Data_Base" connecting to it by itself.
class Fixture {
public:
    // The initializer order follows the declaration order of the members, not this list: db is
    // declared before dataBase, so the test database already exists when the body asks it for its
    // URL.
    explicit Fixture(Backend backend)
        : db(TestDatabase::create(backend, true))
        , dataBase(QStringLiteral("Data_Base"))
    {
        // The module's database "Data_Base" is pointed at the test database here; the zdb::Query
        // objects below name no database and run on this session, which the tests call the
        // module's own session.
        dataBase.setDriverName(db->url());
    }
    bool postgres() const { return db->backend() == Backend::PostgreSQL; }
    QString fn(const char* schema, const char* name) const
    {
        // Function names are schema-qualified only on PostgreSQL: fn("varko",
        // "pkg_varko_set_empresa") gives "varko.pkg_varko_set_empresa" there and plain
        // "pkg_varko_set_empresa" on SQLite.
        return postgres() ? QString::fromLatin1(schema) + u'.' + QLatin1String(name) : QString::fromLatin1(name);
    }
    // Statements on the module's own session.
    void exec(const QString& sql)
    {
        zdb::Query q;
        q.setText(sql);
        // Nothing is fetched, and a failing statement is not caught here, so its exception reaches
        // the caller; failureOf relies on that.
        q.execSql();
    }
    qint64 count(const QString& table)
    {
        zdb::Query q;
        // The table name is appended as given, so callers pass it schema-qualified, such as
        // "varko_fis.inconsistencia_contabilizacao".
        q.setText(QStringLiteral("select count(*) from ") + table);
        q.open();
        return q.field(0).asInteger();
    }
    void setCompany(int company)
    {
        // On SQLite, company 2 gives "select pkg_varko_set_empresa(2)"; the call goes through the
        // module's session, so only that session's company changes.
        exec(QStringLiteral("select %1(%2)").arg(fn("varko", "pkg_varko_set_empresa")).arg(company));
    }
    void addPending(int company, const QString& date, int key, const QString& kind, const QString& document,
                    const QString& description)
    {
        zdb::Query q;
        q.setText(QStringLiteral("insert into varko_fis.inconsistencia_pendente"
                                 " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                                 " values (:c, :d, :k, :e, :doc, :t)"));
        q.paramByName(QStringLiteral("c")).setInteger(company);
        // The date string is read as ISO, for example "2026-11-29".
        q.paramByName(QStringLiteral("d")).setDate(QDate::fromString(date, Qt::ISODate));
        q.paramByName(QStringLiteral("k")).setInteger(key);
        q.paramByName(QStringLiteral("e")).setString(kind);
        q.paramByName(QStringLiteral("doc")).setString(document);
        q.paramByName(QStringLiteral("t")).setString(description);
        q.execSql();
    }
    // The driver's text of a statement that fails on the module's session.
    QString failureOf(const QString& sql)
    {
        // An empty result means the statement succeeded; only zdb::DbError is caught, and any
        // other exception goes on to the caller.
        try {
            exec(sql);
        } catch (const zdb::DbError& e) {
            return e.message();
        }
        return {};
    }

    std::unique_ptr<TestDatabase> db;
    zdb::Database dataBase;
};

// Records message boxes and answers OK, but is not the scripted service: the
// error dialog then shows its real window.
class RecordingDialogs : public zui::DialogService {
public:
    // The list belongs to the caller and must outlive this service; cleanup installs nullptr after
    // every test, which ends its use.
    QStringList* texts;
    explicit RecordingDialogs(QStringList* t)
        : texts(t)
    {}
    zui::Button message(QWidget*, const QString& text, zui::Icon, zui::Buttons, const QString&) override
    {
        // Every message is recorded and answered with OK, whatever buttons or icon were asked for.
        texts->append(text);
        return zui::Button::Ok;
    }
    // Both file dialogs answer with an empty name, as if the user had cancelled.
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    using zui::DialogService::print;
    // Printing always reports false, as a cancelled print dialog would.
    bool print(QWidget*, QPrinter&, bool) override { return false; }
};

// Runs act on the window named objectName once it is modal; closes every
// modal window after five seconds so that a failing test cannot hang.
void whenModal(const QString& objectName, std::function<void(QWidget*)> act)
{
    // The timer has no parent; it deletes itself through deleteLater only once the awaited window
    // turns up.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        // The window is polled every 10 ms. It must be the active modal widget, be visible and
        // carry the expected objectName.
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible() && w->objectName() == objectName) {
            // The timer is stopped before act runs, so act runs only once even when it spins the
            // event loop itself, as qWaitForWindowActive does.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(10);
    // This fires after five seconds whether or not act has run; it closes modal widgets one after
    // another until none is left.
    QTimer::singleShot(5000, [] {
        while (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
}

zui::ScriptedDialogs& scripted()
{
    // The dynamic_cast on a reference throws std::bad_cast when some other service is installed,
    // as in realWindow after RecordingDialogs replaces it.
    return dynamic_cast<zui::ScriptedDialogs&>(zui::DialogService::instance());
}

// An upper-case CTB_ONLINE marker followed by a second, stack-style line; the accounting tests
// feed it to Translate.
const QString kOnline = QStringLiteral(
    "ORA-20901: Lançamento recusado pela CTB_ONLINE: verifique as inconsistências\nORA-06512: at \"VARKO_FIS.PKG_CTB\", line 88");

}  // namespace

class TestErrors : public QObject {
    Q_OBJECT

    std::unique_ptr<zapp::Application> m_app;

private slots:
    // Runs once before all rows; the Application made here lives until cleanupTestCase.
    void initTestCase()
    {
        hostdb::installOpenHook();
        TDataModule_Library::loadStatements();  // the session queries
        m_app = std::make_unique<zapp::Application>();
    }
    // Each test function and data row starts with a fresh scripted service, so the messages and
    // printCalls counts below start at zero.
    void init() { zui::DialogService::install(std::make_unique<zui::ScriptedDialogs>()); }
    void cleanup() { zui::DialogService::install(nullptr); }
    void cleanupTestCase() { m_app.reset(); }

    // Ordinary messages go whole to the host function; the dialog shows its
    // answer and keeps the raw text.
    void ordinaryMessages_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("raw");  // empty: a real duplicate-key error of the driver
        QTest::addColumn<QString>("expected");  // a prefix of what the dialog shows
        // Each case is listed once and added for both backends below, under tags such as
        // "sqlite/rights" and "postgresql/rights".
        const struct {
            const char* tag;
            QString raw;
            QString expected;
        } cases[] = {
            {"driver constraint", QString(),
             QStringLiteral("Registro duplicado: já existe um registro com estes dados (")},
            {"oracle constraint", QStringLiteral("ORA-00001: unique constraint (VARKO_FIS.PK_EMPRESA) violated"),
             QStringLiteral("Registro duplicado: já existe um registro com estes dados (VARKO_FIS.PK_EMPRESA).")},
            {"rights", QStringLiteral("ORA-01031: insufficient privileges"),
             QStringLiteral("Você não tem permissão para executar esta operação.")},
            {"connection lost", QStringLiteral("ORA-03113: end-of-file on communication channel"),
             QStringLiteral("A conexão com o banco de dados foi perdida.")},
            {"host application error",
             QStringLiteral("ORA-20001: Saldo insuficiente para a baixa\nORA-06512: at line 4"),
             QStringLiteral("Saldo insuficiente para a baixa")},
            {"unknown", QStringLiteral("Access violation at address 0040A1B2\nsecond line"),
             QStringLiteral(
                 "Ocorreu um erro não previsto ao executar a operação: Access violation at address 0040A1B2")},
            {"marker in lower case", QStringLiteral("ORA-20999: ctb_online recusou o lançamento"),
             QStringLiteral("ctb_online recusou o lançamento")},
            {"empty translation", QStringLiteral("MENSAGEM VAZIA no host"), QStringLiteral("MENSAGEM VAZIA no host")},
        };
        for (Backend backend : {Backend::SQLite, Backend::PostgreSQL})
            for (const auto& c : cases)
                QTest::addRow("%s/%s", backend == Backend::SQLite ? "sqlite" : "postgresql", c.tag)
                    << backend << c.raw << c.expected;
    }
    void ordinaryMessages()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        // A fresh Fixture gives each row its own database, so the rule inserted below does not
        // leak into other rows.
        Fixture f(backend);
        // A host rule that words a message as nothing at all.
        f.exec(
            QStringLiteral("insert into varko.mensagem_erro_regra (ordem, padrao, mensagem) values (1, 'VAZIA', '')"));
        // An empty raw text stands for a real driver error: the demo already holds company 1, so
        // inserting it again fails with that backend's duplicate-key message.
        if (raw.isEmpty())
            raw = f.failureOf(
                QStringLiteral("insert into varko_fis.empresa (codigo_empresa, razao_social) values (1, 'X')"));
        QVERIFY(!raw.isEmpty());
        // The count is taken before Translate, so any row that Translate records would show up in
        // the comparison at the end.
        const qint64 recorded = f.count(QStringLiteral("varko_fis.inconsistencia_contabilizacao"));

        TF_Erro dialog;
        // Translate is given the exception directly, with no sender.
        dialog.Translate(nullptr, zdb::DbError(raw));

        // Exactly one box goes through the scripted service for an ordinary message.
        QCOMPARE(scripted().messages.size(), 1);
        const zui::MessageRecord shown = scripted().messages.first();
        // Only a prefix is compared: the rights sentence, for example, goes on with "Procure o
        // administrador do sistema.". The "empty translation" row expects the raw text, because
        // the 'VAZIA' rule words it as an empty string and the dialog then shows the message
        // unchanged.
        QVERIFY2(shown.text.startsWith(expected), qPrintable(shown.text));
        QCOMPARE(shown.text, dialog.Memo1->toPlainText());
        QCOMPARE(shown.icon, zui::Icon::Error);
        // Whatever the dialog shows, its technical text is the raw message, unchanged.
        QCOMPARE(dialog.sMensagemTecnica, raw);
        // The lower-case marker never reaches the accounting procedures.
        QCOMPARE(f.count(QStringLiteral("varko_fis.inconsistencia_contabilizacao")), recorded);
    }

    // A translation that fails shows the raw message; the dialog keeps
    // working once the host function is back.
    void failingTranslation_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void failingTranslation()
    {
        ZID_FETCH_BACKEND(backend);
        Fixture f(backend);
        // Renaming the rule table makes the host translation fail.
        f.exec(QStringLiteral("alter table varko.mensagem_erro_regra rename to mensagem_erro_regra_fora"));
        const QString raw =
            QStringLiteral("ORA-02292: integrity constraint (VARKO.FK_X) violated - child record found");
        TF_Erro dialog;
        // A std::runtime_error rather than a zdb::DbError: Translate works from any
        // std::exception.
        dialog.Translate(nullptr, std::runtime_error(raw.toStdString()));
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().text, raw);
        // When the translation fails, the technical text is the raw message, a blank line (CR LF
        // CR LF), "A mensagem não pôde ser traduzida: " and the failure, which names the missing
        // table.
        QVERIFY(
            dialog.sMensagemTecnica.startsWith(raw + QStringLiteral("\r\n\r\nA mensagem não pôde ser traduzida: ")));
        QVERIFY2(dialog.sMensagemTecnica.contains(QLatin1String("mensagem_erro_regra")),
                 qPrintable(dialog.sMensagemTecnica));

        // With the table restored, the same dialog object translates again.
        f.exec(QStringLiteral("alter table varko.mensagem_erro_regra_fora rename to mensagem_erro_regra"));
        dialog.Translate(nullptr, std::runtime_error(raw.toStdString()));
        QCOMPARE(scripted().messages.size(), 2);
        QVERIFY(scripted().messages.last().text.startsWith(QStringLiteral("O registro não pode ser excluído")));
        // The appended failure from the first call is gone, so the technical text is rebuilt on
        // every Translate.
        QCOMPARE(dialog.sMensagemTecnica, raw);
    }

    // The marker anywhere in the text: the inconsistencies are recorded,
    // listed only when there are some, and reset in every case; the error
    // dialog itself stays hidden.
    void accountingPath_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("company");
        QTest::addColumn<QStringList>("listing");
        // Tab-separated lines: a header, three rows and the footer. Two rows share 01/12/2026, and
        // key 102 is listed before 101.
        const QStringList three{
            QStringLiteral("Empresa\tData\tChave\tEspécie\tDocumento\tDescrição"),
            QStringLiteral("1\t28/11/2026\t95\tADIANTAMENTO\tAD 31\tHistórico padrão não informado"),
            QStringLiteral("1\t01/12/2026\t102\tDUPLICATA\tDP 778/2\t"),  // description checked apart
            QStringLiteral(
                "1\t01/12/2026\t101\tNOTA FISCAL ENTRADA\tNF 12345/1\tCentro de custo inexistente: 4.01.003"),
            QStringLiteral("Total:3")};
        for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
            const char* name = backend == Backend::SQLite ? "sqlite" : "postgresql";
            // Company 1 has the three demo rows; company 2 has none, so no listing and no box are
            // expected.
            QTest::addRow("%s/rows", name) << backend << 1 << three;
            QTest::addRow("%s/no rows", name) << backend << 2 << QStringList();
        }
    }
    void accountingPath()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(int, company);
        QFETCH(QStringList, listing);
        Fixture f(backend);
        f.setCompany(company);
        // Another session's recorded rows must survive this session's reset.
        QSqlDatabase other = f.db->open(QStringLiteral("errors_other_session"));
        // The second session records through the same host function, giving 3 rows in its view of
        // the recorded table.
        QSqlQuery(other).exec(
            QStringLiteral("select %1()").arg(f.fn("varko_fis", "pkg_inconsistencia_contabil_grava_inconsistencia")));
        QSqlQuery otherCount(other);
        QVERIFY(otherCount.exec(QStringLiteral("select count(*) from varko_fis.inconsistencia_contabilizacao")) &&
                otherCount.next());
        QCOMPARE(otherCount.value(0).toInt(), 3);
        otherCount.finish();  // SQLite: no read lock held while this session writes

        TF_Erro dialog;
        // The upper-case marker sends this call down the accounting path instead of the ordinary
        // box.
        dialog.Translate(nullptr, zdb::DbError(kOnline));
        // Flushing deferred deletes first lets the findChildren check below see that the viewer
        // has been released.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (listing.isEmpty()) {
            QVERIFY(scripted().messages.isEmpty());
        } else {
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.first().caption, QStringLiteral("Inconsistências Contábeis"));
            // The listing arrives as one box text, with one line per grid row plus the header and
            // the footer.
            QStringList lines = scripted().messages.first().text.split(u'\n');
            QCOMPARE(lines.size(), listing.size());
            QCOMPARE(lines[2].section(u'\t', 5).size(), 250);  // the grid's description is cut
            // The description is blanked so that the line can equal the one in the expected list,
            // which ends in a tab.
            lines[2] = lines[2].section(u'\t', 0, 4) + u'\t';
            QCOMPARE(lines, listing);
        }
        // The error dialog's memo and technical text stay empty, because the message never went
        // through the ordinary display.
        QVERIFY(dialog.Memo1->toPlainText().isEmpty());
        QVERIFY(dialog.sMensagemTecnica.isEmpty());
        QVERIFY(m_app->applicationWindow()->findChildren<TF_ProcessarContabilizacaoInconsistencia*>().isEmpty());
        // This session's recorded rows are reset to zero even when nothing was listed, while the
        // pending table keeps its three rows.
        QCOMPARE(f.count(QStringLiteral("varko_fis.inconsistencia_contabilizacao")), 0);
        QCOMPARE(f.count(QStringLiteral("varko_fis.inconsistencia_pendente")), 3);
        // The other session still sees its 3 rows, so the reset touched only this session's rows.
        QVERIFY(otherCount.exec(QStringLiteral("select count(*) from varko_fis.inconsistencia_contabilizacao")) &&
                otherCount.next());
        QCOMPARE(otherCount.value(0).toInt(), 3);
    }

    // A failing step: recording stops the path before the viewer; a viewer
    // that cannot open is released and the reset still runs. Either way the
    // default display gets both texts.
    void accountingFailures_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("recorded");
        for (Backend backend : {Backend::SQLite, Backend::PostgreSQL}) {
            const char* name = backend == Backend::SQLite ? "sqlite" : "postgresql";
            // Renaming the pending table makes the recording step fail, so the error names
            // "inconsistencia_pendente".
            QTest::addRow("%s/record block", name)
                << backend << QStringLiteral("alter table varko_fis.inconsistencia_pendente rename to pendente_fora")
                << QStringLiteral("inconsistencia_pendente") << false;
            // Renaming the company table lets recording succeed but makes the viewer fail to open,
            // so the error names "empresa".
            QTest::addRow("%s/viewer", name)
                << backend << QStringLiteral("alter table varko_fis.empresa rename to empresa_fora")
                << QStringLiteral("empresa") << true;
        }
    }
    void accountingFailures()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, breakIt);
        QFETCH(QString, failure);
        Fixture f(backend);
        f.setCompany(1);
        f.exec(breakIt);
        TF_Erro dialog;
        QString thrown;
        try {
            // On these failures Translate throws. The caught text is kOnline, a blank line and the
            // failing step's message.
            dialog.Translate(nullptr, zdb::DbError(kOnline));
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
        }
        // Deferred deletes are flushed so that the viewer, if one was created, is gone before the
        // findChildren check.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(thrown.startsWith(kOnline + QStringLiteral("\n\n")), qPrintable(thrown));
        // Only the part after kOnline is searched, without regard to case, so the marker text
        // itself cannot satisfy the check.
        QVERIFY2(thrown.mid(kOnline.size()).contains(failure, Qt::CaseInsensitive), qPrintable(thrown));
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(m_app->applicationWindow()->findChildren<TF_ProcessarContabilizacaoInconsistencia*>().isEmpty());
        // Zero recorded rows shows that the reset ran, or that nothing was left after the failure.
        QCOMPARE(f.count(QStringLiteral("varko_fis.inconsistencia_contabilizacao")), 0);
    }

    // Through the application's exception event, as DBSync binds it: a
    // silent abort shows nothing, anything else reaches the dialog.
    void exceptionEvent()
    {
        Fixture f(Backend::SQLite);
        TF_Erro dialog;
        // Exceptions caught by zapp::handle now reach this dialog's Translate, with the handle's
        // object as sender.
        m_app->setOnException([&](QObject* sender, const std::exception& e) { dialog.Translate(sender, e); });
        // A SilentAbort is dropped before any box is shown.
        zapp::handle(&dialog, [] { throw zapp::SilentAbort(); });
        QVERIFY(scripted().messages.isEmpty());
        zapp::handle(&dialog, [] { throw zdb::DbError(QStringLiteral("ORA-01031: insufficient privileges")); });
        // The handler captures the local dialog by reference, so it is cleared before that dialog
        // goes out of scope.
        m_app->setOnException({});
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages.first().text.startsWith(QStringLiteral("Você não tem permissão")));
    }

    // The real window: modal, Enter closes it, the clipboard gets the five
    // lines, and an exception raised while it is modal gets a box of its own.
    void realWindow()
    {
        Fixture f(Backend::SQLite);
        QStringList boxes;
        // This replaces the scripted service that init installed, so scripted() must not be called
        // for the rest of this test.
        zui::DialogService::install(std::make_unique<RecordingDialogs>(&boxes));
        // The test owns this form and deletes it at the end, after clearing the exception handler
        // that points at it.
        auto* dialog = m_app->createForm<TF_Erro>();
        m_app->setOnException([dialog](QObject* sender, const std::exception& e) { dialog->Translate(sender, e); });
        const QString raw = QStringLiteral("ORA-01031: insufficient privileges");
        const QString sentence =
            QStringLiteral("Você não tem permissão para executar esta operação. Procure o administrador do sistema.");

        QString memo, clipboard;
        bool memoFocused = false;
        QRect geometry;
        whenModal(QStringLiteral("F_Erro"), [&](QWidget* w) {
            auto* d = static_cast<TF_Erro*>(w);
            // Focus is only judged when the window actually became active; otherwise memoFocused
            // stays false.
            const bool active = QTest::qWaitForWindowActive(d);
            memo = d->Memo1->toPlainText();
            memoFocused = active && QApplication::focusWidget() == d->Memo1;
            geometry = d->geometry();
            // Triggering the copy action fills the clipboard at once, so it can be read on the
            // next line.
            d->Copiarinformaestcnicas1->trigger();
            clipboard = QGuiApplication::clipboard()->text();
            // Another handler fails while the dialog is modal.
            zapp::handle(d, [] { throw std::runtime_error("ORA-20002: Segunda falha"); });
            // Return on the memo closes the dialog, which ends the modal wait inside the
            // zapp::handle call below.
            QTest::keyClick(d->Memo1, Qt::Key_Return);
        });
        // This call blocks while the error dialog is modal; whenModal's action runs inside that
        // nested event loop.
        zapp::handle(dialog, [&] { throw zdb::DbError(raw); });
        m_app->setOnException({});

        QCOMPARE(memo, sentence);
        QVERIFY(memoFocused);
        // The window keeps a fixed size of 479 by 208 pixels.
        QCOMPARE(geometry.size(), QSize(479, 208));
        // The clipboard text has two headed sections with CR LF line ends: the shown sentence, two
        // blank lines, then the raw message.
        QCOMPARE(clipboard,
                 QStringLiteral("****** Mensagem Exibida ******\r\n") + sentence +
                     QStringLiteral("\r\n\r\n\r\n****** Mensagem Técnica ******\r\n") + raw + QStringLiteral("\r\n"));
        // Only the second failure reached the box service, and as the host's sentence "Segunda
        // falha", without its ORA code.
        QCOMPARE(boxes, QStringList{QStringLiteral("Segunda falha")});
        QVERIFY(!dialog->isVisible());
        // Closing hides the dialog but keeps its memo text.
        QCOMPARE(dialog->Memo1->toPlainText(), sentence);
        delete dialog;
    }

    // The viewer over the recorded rows: order, footer, a 300-character
    // description cut in the grid and whole in the printed report.
    void viewer_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }
    void viewer()
    {
        ZID_FETCH_BACKEND(backend);
        Fixture f(backend);
        // The sentence "Lançamento 7 sem conta contábil parametrizada. " has 47 characters; seven
        // copies make 329, cut to 290, and the 10-character end marker brings the total to 300.
        // The marker lies past the grid's 250-character cut, so finding it in the PDF proves the
        // report prints the whole text.
        const QString description =
            QStringLiteral("Lançamento %1 sem conta contábil parametrizada. ").arg(7).repeated(7).left(290) +
            QStringLiteral("FIMDOTEXTO");
        QCOMPARE(description.size(), 300);
        // The extra row is dated 29/11/2026, which puts BAIXA between ADIANTAMENTO (28/11) and
        // DUPLICATA (01/12).
        f.addPending(1, QStringLiteral("2026-11-29"), 7, QStringLiteral("BAIXA"), QStringLiteral("BX 7"), description);
        f.setCompany(1);
        // The pending rows are recorded on the module's session before the viewer loads them.
        f.exec(
            QStringLiteral("select %1()").arg(f.fn("varko_fis", "pkg_inconsistencia_contabil_grava_inconsistencia")));

        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer(
            TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>());
        viewer->loadInconsistencias();
        QStandardItemModel* grid = viewer->DS_Inconsistencia;
        // The three demo rows plus the added one.
        QCOMPARE(grid->rowCount(), 4);
        QStringList kinds;
        for (int r = 0; r < grid->rowCount(); ++r)
            kinds << grid->index(r, 3).data().toString();
        QCOMPARE(kinds,
                 (QStringList{QStringLiteral("ADIANTAMENTO"), QStringLiteral("BAIXA"), QStringLiteral("DUPLICATA"),
                              QStringLiteral("NOTA FISCAL ENTRADA")}));
        // Row 1 is the BAIXA row; the grid keeps the first 250 of its 300 characters.
        QCOMPARE(grid->index(1, 5).data().toString(), description.left(250));
        QCOMPARE(viewer->cxGrid1Footer->text(), QStringLiteral("Total:4"));
        QCOMPARE(viewer->cxGrid1->columnWidth(0), 76);
        QCOMPARE(viewer->cxGrid1->columnWidth(4), 146);
        // The company name is compared exactly as the viewer holds it, mixed case included.
        QCOMPARE(viewer->sEmpresaContabil, QStringLiteral("FRIGORíFICO SãO JORGE LTDA"));
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(viewer->sPeriodoContabil, today + QStringLiteral(" a ") + today);

        // "&Imprime" goes to the printer through the print dialog (cancelled here).
        viewer->B_Imprime->click();
        // The scripted service counts one call to its print dialog, which it answers as cancelled;
        // no error box follows.
        QCOMPARE(scripted().printCalls, 1);
        QVERIFY(scripted().messages.isEmpty());

        // The printed report, read back from the PDF.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("inconsistencias.pdf"));
        viewer->Relatorio->setDeviceType(QStringLiteral("PDFFile"));
        viewer->Relatorio->setFileName(pdf);
        // With the PDF device and no print dialog, print writes the file straight away and reports
        // success.
        viewer->Relatorio->setShowPrintDialog(false);
        QVERIFY(viewer->Relatorio->print());
        const testtools::ToolRun text = testtools::pdfText(pdf);
        ZID_TOOL_SUCCEEDS(text, "pdftotext");
        const QString pageText = QString::fromUtf8(text.out);
        // All whitespace is removed before comparing, because pdftotext breaks the long
        // description across lines.
        auto squeeze = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
        QVERIFY2(squeeze(pageText).contains(squeeze(description)), qPrintable(pageText));
        // The report's title, company, period and footer text must each appear on the page as
        // given.
        for (const QString& expected :
             {QStringLiteral("Relação Inconsistências Contabilização"), viewer->sEmpresaContabil,
              viewer->sPeriodoContabil, QStringLiteral("Varko - Sistemas Corporativos - RB")})
            QVERIFY2(pageText.contains(expected), qPrintable(expected));
    }
};

QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
