// TF_RelatorioExportar: an empty path is refused with the cursor put back in
// the path box; "PDF" always appends ".pdf"; "Excel" writes the path as
// typed; a browsed name without extension receives ".xlsx"; two exports in a
// row from the same open dialog both land, written by the dialog itself (no
// hidden report window). The print base opens it.

#include "TF_Print_Form5.h"
#include "TF_RelatorioExportar.h"
#include "Application.h"
#include "DialogService.h"
#include "lookupfixture.h"
#include "Report.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

bool looksLike(const QString& path, const QByteArray& magic)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(magic.size()) == magic;
}

}  // namespace

class TestConsultExport : public QObject {
    Q_OBJECT
    std::unique_ptr<LookupTestEnvironment> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<LookupTestEnvironment>();
        lookupFixture(testdb::Backend::SQLite);
    }
    void cleanupTestCase() { m_env.reset(); }
    void init()
    {
        m_env->errors.clear();
        m_env->dialogs->messages.clear();
        m_env->dialogs->answers.clear();
        m_env->dialogs->fileAnswers.clear();
    }

    void exports()
    {
        QTemporaryDir dir;
        zdb::Query rows;
        rows.setText("select id_entidade, nome from varko_ven.parte");
        rows.open();
        zrep::Report report{zrep::Layout{}};
        auto* dialog = TF_Single_Form5::create<TF_RelatorioExportar>();
        const auto release = qScopeGuard([dialog] { delete dialog; });
        dialog->Q_Registro = &rows;
        dialog->ppRelatorio = &report;
        // Showing selects Excel whatever was chosen before.
        dialog->cxComboFormaExportar->setCurrentText("PDF");
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->cxComboFormaExportar->currentText(), QString("Excel"));
        const auto printWindows = [] {
            int n = 0;
            for (QWidget* w : QApplication::allWidgets())
                n += qobject_cast<TF_Print_Form5*>(w) != nullptr;
            return n;
        };
        QCOMPARE(printWindows(), 0);

        // Empty path: the message, the cursor in the path box, nothing written.
        dialog->B_Localiza->click();
        QCOMPARE(m_env->dialogs->messages.size(), 1);
        QCOMPARE(m_env->dialogs->messages[0].text,
                 QString("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        QCOMPARE(m_env->dialogs->messages[0].icon, zui::Icon::Information);
        QVERIFY(dialog->caminho->hasFocus());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        // Excel: the path as typed (no offer to open the sheet taken up).
        const QString sheet = dir.filePath("dados.planilha");
        dialog->caminho->setText(sheet);
        m_env->dialogs->answers << zui::Button::No;
        dialog->B_Localiza->click();
        QVERIFY(looksLike(sheet, "PK"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->exporter().spreadsheet().addedSheets, 1);

        // PDF twice in a row: ".pdf" appended each time, also to a path that
        // already ends with it; the dialog stays open.
        dialog->cxComboFormaExportar->setCurrentText("PDF");
        dialog->caminho->setText(dir.filePath("rel"));
        dialog->B_Localiza->click();
        QVERIFY(looksLike(dir.filePath("rel.pdf"), "%PDF"));
        dialog->caminho->setText(dir.filePath("rel.pdf"));
        dialog->B_Localiza->click();
        QVERIFY(looksLike(dir.filePath("rel.pdf.pdf"), "%PDF"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_env->errors, QStringList());
        QCOMPARE(printWindows(), 0);

        // Browsing: a name without extension receives ".xlsx"; cancelling keeps the path.
        m_env->dialogs->fileAnswers << dir.filePath("escolhido");
        dialog->b_arquivo->click();
        QCOMPARE(dialog->caminho->text(), dir.filePath("escolhido.xlsx"));
        dialog->b_arquivo->click();
        QCOMPARE(dialog->caminho->text(), dir.filePath("escolhido.xlsx"));
    }

    // The print base opens the dialog modally with what it was handed and
    // releases it when it closes.
    void openedByThePrintBase()
    {
        zdb::Query rows;
        rows.setText("select id_entidade, nome from varko_ven.parte");
        rows.open();
        zrep::Report report{zrep::Layout{}};
        auto* print = m_env->app->createForm<TF_Print_Form5>();
        const auto release = qScopeGuard([print] { delete print; });
        QPointer<TF_RelatorioExportar> seen;
        // Acts once the dialog is up in its modal loop.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = m_env->app->applicationWindow()->findChild<TF_RelatorioExportar*>();
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            seen = dialog;
            seen->B_Sair->click();
        });
        poll.start();
        print->exportar_relatorio(rows, &report, 7);
        QVERIFY(seen);
        QCOMPARE(seen->Q_Registro, &rows);
        QCOMPARE(seen->ppRelatorio, &report);
        QCOMPARE(seen->NumeroTotalColunas, 7);
        QTRY_VERIFY(seen.isNull());
    }
};

QTEST_MAIN(TestConsultExport)
#include "tst_consult_export.moc"
