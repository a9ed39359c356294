// Takes the pictures of the base windows in docs/: TF_Global_Form5 as it is,
// and a TF_Single_Form5 with a second button of the same kind on its strip.
//
//   build/tests/forms_shot docs/
//
// On the offscreen platform (the default) the windows are grabbed with
// QWidget::grab. Under X11 (QT_QPA_PLATFORM=xcb, e.g. in Xvfb) it also prints
// the size hints each window gives the window manager (xprop), where a fixed
// border shows as equal minimum and maximum sizes.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

#include "TF_Single_Form5.h"
#include "SpeedButton.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: forms_shot OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    auto save = [&](QWidget& w, const char* name) {
        w.show();
        QCoreApplication::processEvents();
        const QString path = out.filePath(QLatin1String(name));
        if (!w.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s: %dx%d\n", qPrintable(path), w.width(), w.height());
        std::fflush(stdout);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QProcess::execute(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), QString::number(w.winId()), QStringLiteral("WM_NORMAL_HINTS")});
        return true;
    };

    TF_Global_Form5 global;
    auto* globalLayout = new QVBoxLayout(global.ClientArea);
    globalLayout->addWidget(new QLabel(QStringLiteral("TF_Global_Form5"), global.ClientArea));

    TF_Single_Form5* single = TF_Single_Form5::create<TF_Single_Form5>();
    auto* extra = new SpeedButton(single->ToolBar1);
    extra->setUp(QStringLiteral("&Imprime"), QStringLiteral("Imprimir"), printerGlyph(), QSize(65, 26));
    single->ToolBar1->addWidget(extra);
    auto* singleLayout = new QVBoxLayout(single->ClientArea);
    singleLayout->addWidget(new QLabel(QStringLiteral("TF_Single_Form5"), single->ClientArea));

    const bool ok = save(global, "global_form.png") && save(*single, "single_form.png");
    delete single;
    return ok ? 0 : 1;
}
