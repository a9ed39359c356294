/*
 * Lets the user save a report's data. The consultation window's B_Localiza is relabelled "&Salvar"
 * and becomes the export action, and its detail and print buttons are hidden. A grid holds the
 * format combo, the path field and a browse button. The opener sets Q_Registro and ppRelatorio
 * before showing, and each save dereferences one of them.
 */
#include "TF_RelatorioExportar.h"

#include "SpeedButton.h"
#include "Application.h"
#include "DialogService.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent)
    , m_exporter(this)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setIcon(standardGlyph(QStyle::SP_DialogSaveButton));
    setStripButtonVisible(b_detalhe, false);
    setStripButtonVisible(b_imprime, false);

    auto* grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(16, 20, 16, 20);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    Label1 = new QLabel(QStringLiteral("Formato"), ClientArea);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxComboFormaExportar = new QComboBox(ClientArea);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setFixedWidth(219);
    Label11 = new QLabel(QStringLiteral("Caminho"), ClientArea);
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caminho = new QLineEdit(ClientArea);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setFixedWidth(331);
    b_arquivo = new QToolButton(ClientArea);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setIcon(standardGlyph(QStyle::SP_DirOpenIcon));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setFixedSize(20, 22);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cxComboFormaExportar, 0, 1, Qt::AlignLeft);
    grid->addWidget(Label11, 1, 0);
    grid->addWidget(caminho, 1, 1);
    grid->addWidget(b_arquivo, 1, 2);
    // The empty fourth column and third row take any extra space, so the controls stay packed at
    // the top left when the dialog is resized.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    connect(b_arquivo, &QToolButton::clicked, this, zapp::guard(this, [this] { b_arquivoClick(b_arquivo); }));
}

TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // Every showing starts at "Excel", after the base handler has run.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    QString name = zui::DialogService::instance().saveFileName(this, QString(), caminho->text(), QString());
    // An empty result leaves the path unchanged.
    if (name.isEmpty())
        return;
    // The save dialog's default extension.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xlsx");
    // Example: a chosen "/tmp/vendas" is stored as "/tmp/vendas.xlsx", while "/tmp/vendas.csv"
    // keeps its own suffix.
    caminho->setText(name);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    // The base handler runs first; an empty path then shows a message and returns focus to the
    // field without writing anything.
    if (caminho->text().isEmpty()) {
        zui::DialogService::instance().message(
            this, QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            zui::Icon::Information, int(zui::Button::Ok));
        caminho->setFocus();
        return;
    }
    // Any index other than 0 means PDF, and ".pdf" is always appended, so a typed "rel.pdf" is
    // written as "rel.pdf.pdf"; the spreadsheet path goes to the exporter as typed.
    if (cxComboFormaExportar->currentIndex() != 0)
        m_exporter.exportPdf(*ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
    else
        m_exporter.exportSheet(*Q_Registro, caminho->text());
}
