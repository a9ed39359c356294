// The language dispatcher and the translations it installs: the captions of
// the module's message boxes and of the print base's window table in the three
// languages, windows told to retranslate, and a missing translation reported.
#include "TsiLangDispatcher.h"
#include "DialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

struct Shown {
    QString title;
    QStringList buttons;
};

// Shows a message box through the Qt dialog service and reads what it shows.
Shown showMessage(zui::Icon icon, zui::Buttons buttons)
{
    Shown shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.title = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            shown.buttons << b->text();
        shown.buttons.sort();
        box->buttons().constFirst()->click();
    });
    zui::DialogService::instance().message(nullptr, QStringLiteral("Texto"), icon, buttons);
    return shown;
}

// A window that keeps its captions in the print base's context and counts
// the language changes it is told of.
class Window : public QWidget {
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

QString printBase(const char* text)
{
    return QCoreApplication::translate("TF_Print_Form5", text);
}

}  // namespace

class TestLanguages : public QObject {
    Q_OBJECT
private slots:
    void init() { zui::DialogService::install(nullptr); }

    void dispatcher()
    {
        TsiLangDispatcher dispatcher;
        QSignalSpy changed(&dispatcher, &TsiLangDispatcher::languageChanged);
        QCOMPARE(dispatcher.activeLanguage(), 1);
        QCOMPARE(dispatcher.language(), QStringLiteral("Portuguese"));
        QCOMPARE(dispatcher.numOfLanguages(), 3);
        dispatcher.setActiveLanguage(1);
        QCOMPARE(changed.count(), 0);  // the active language again changes nothing
        dispatcher.setActiveLanguage(2);
        QCOMPARE(dispatcher.language(), QStringLiteral("Spanish"));
        QCOMPARE(printBase("&Sair"), QStringLiteral("&Salir"));
        dispatcher.setActiveLanguage(2);
        dispatcher.setActiveLanguage(3);
        QCOMPARE(printBase("&Sair"), QStringLiteral("E&xit"));
        dispatcher.setActiveLanguage(9);  // no such language: Portuguese
        QCOMPARE(dispatcher.activeLanguage(), 1);
        QCOMPARE(printBase("&Sair"), QStringLiteral("&Sair"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
    }

    void messageBoxCaptions_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");  // sorted

        using B = zui::Button;
        using I = zui::Icon;
        const int yesNo = int(B::Yes) | int(B::No);
        const int okCancel = int(B::Ok) | int(B::Cancel);
        const int many = int(B::Abort) | int(B::Retry) | int(B::Ignore);
        const int all = int(B::All) | int(B::NoToAll) | int(B::YesToAll) | int(B::Help);
        QTest::newRow("Portuguese warning") << 1 << int(I::Warning) << yesNo << "Warning" << QStringList{"&No", "&Yes"};
        QTest::newRow("Spanish warning") << 2 << int(I::Warning) << yesNo << "Advertencia" << QStringList{"&No", "&Sí"};
        QTest::newRow("English warning") << 3 << int(I::Warning) << yesNo << "Warning" << QStringList{"&No", "&Yes"};
        QTest::newRow("Spanish information")
            << 2 << int(I::Information) << int(B::Ok) << "Información" << QStringList{"OK"};
        QTest::newRow("Spanish question")
            << 2 << int(I::Question) << okCancel << "Confirmar" << QStringList{"Cancelar", "OK"};
        QTest::newRow("Spanish error") << 2 << int(I::Error) << many << "Error"
                                       << QStringList{"&Abortar", "&Pasar por alto", "&Reintente"};
        QTest::newRow("Spanish rest") << 2 << int(I::Error) << all << "Error"
                                      << QStringList{"&Ayudar", "&Todo", "N&o a todo", "Sí &a todo"};
        QTest::newRow("Portuguese rest") << 1 << int(I::Question) << all << "Confirm"
                                         << QStringList{"&All", "&Help", "N&o to All", "Yes to &All"};
        QTest::newRow("English question")
            << 3 << int(I::Question) << okCancel << "Confirm" << QStringList{"Cancel", "OK"};
    }
    void messageBoxCaptions()
    {
        QFETCH(int, language);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        TsiLangDispatcher dispatcher;
        dispatcher.setActiveLanguage(language);
        const Shown shown = showMessage(zui::Icon(icon), buttons);
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.buttons, captions);
    }

    void printBaseTable_data()
    {
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("spanish");
        QTest::addColumn<QString>("english");
        const char* rows[][3] = {
            {"Relatorio", "Reporte", "Report"},
            {"&Visualiza", "&Ver", "&View"},
            {"&Imprime", "&Imprime", "&Print"},
            {"&Envia", "&Envia", "&Send"},
            {"&Sair", "&Salir", "E&xit"},
            {"Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"},
            {"Imprimir o relatório", "Imprimir el informe", "Print the report"},
            {"Enviar E-mail", "Enviar correo", "Send E-mail"},
            {"Fechar a janela", "Cierre la ventana", "Close the window"},
        };
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1])
                                  << QString::fromUtf8(row[2]);
    }
    void printBaseTable()
    {
        QFETCH(QString, portuguese);
        QFETCH(QString, spanish);
        QFETCH(QString, english);
        const QByteArray source = portuguese.toUtf8();
        TsiLangDispatcher dispatcher;
        const QString expected[] = {portuguese, spanish, english};
        for (int language : {2, 3, 1}) {
            dispatcher.setActiveLanguage(language);
            QCOMPARE(printBase(source.constData()), expected[language - 1]);
        }
    }

    void windowsAreToldToRetranslate()
    {
        Window window;
        window.show();
        TsiLangDispatcher dispatcher;
        for (int language : {2, 3, 1}) {
            const int before = window.changes;
            dispatcher.setActiveLanguage(language);
            QTRY_VERIFY(window.changes > before);
        }
    }

    void missingTranslationIsReported()
    {
        QTemporaryDir empty;
        TsiLangDispatcher dispatcher;
        dispatcher.setTranslationPath(empty.path());
        const QString file = empty.path() + QStringLiteral("/zid050_es.qm");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Spanish translation file .*") +
                                                QRegularExpression::escape(file) + QStringLiteral(".*not")));
        dispatcher.setActiveLanguage(2);
        QCOMPARE(dispatcher.activeLanguage(), 2);
        QCOMPARE(showMessage(zui::Icon::Warning, int(zui::Button::Yes)).title, QStringLiteral("Warning"));
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
