// Takes the screenshots of the error dialog and the inconsistency viewer in
// docs/, over a fresh SQLite demo host database:
//
//   build/tests/errors_shot docs/erro.png docs/inconsistencias.png [REPORT.pdf]
//
// With a third argument the viewer's printed report goes to that PDF file.

#include "TDataModule_Library.h"
#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "Application.h"
#include "hostsupport.h"
#include "testdb.h"
#include "zdb.h"
#include "Report.h"

#include <QApplication>
#include <QLocale>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

bool save(QWidget& window, const QString& path)
{
    window.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The window's own pixels, without a frame of the platform.
    return window.grab().save(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: errors_shot ERRO.png INCONSISTENCIAS.png\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    try {
        hostdb::installOpenHook();
        TDataModule_Library::loadStatements();
        zapp::Application app;
        const auto db = testdb::TestDatabase::create(testdb::Backend::SQLite, true);
        zdb::Database dataBase(QStringLiteral("Data_Base"));
        dataBase.setDriverName(db->url());
        zdb::Query q;
        q.setText(
            QStringLiteral("select pkg_varko_set_empresa(1), pkg_inconsistencia_contabil_grava_inconsistencia()"));
        q.open();

        TF_Erro erro;
        // What a duplicate company code looks like to the user.
        zdb::Query translate;
        translate.setStatement(QStringLiteral("MensagemErro"));
        translate.paramByName(QStringLiteral("1"))
            .setString(QStringLiteral("ORA-00001: unique constraint (VARKO_FIS.PK_EMPRESA) violated"));
        translate.open();
        erro.Memo1->setPlainText(translate.field(0).asString());
        if (!save(erro, QString::fromLocal8Bit(argv[1])))
            return 1;

        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> viewer(
            TF_Single_Form5::create<TF_ProcessarContabilizacaoInconsistencia>());
        viewer->loadInconsistencias();
        if (!save(*viewer, QString::fromLocal8Bit(argv[2])))
            return 1;
        if (argc > 3) {
            viewer->Relatorio->setDeviceType(QStringLiteral("PDFFile"));
            viewer->Relatorio->setFileName(QString::fromLocal8Bit(argv[3]));
            viewer->Relatorio->setShowPrintDialog(false);
            viewer->Relatorio->print();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "errors_shot: %s\n", e.what());
        return 1;
    }
    return 0;
}
