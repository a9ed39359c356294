/*
 * Shows the accounting inconsistencies held by Q_Inconsistencia in a read-only grid, with a row
 * count under the first column, and prints them through a report. The query's rows are copied into
 * DS_Inconsistencia by fillGrid. The report reads the same query through a TypedCursor.
 * loadInconsistencias reopens the query and fills the company and period texts that
 * RelatorioBeforePrint writes into the report's labels. placeFooter keeps the count label aligned
 * with column 0 when the window is resized, a column is resized or the grid scrolls sideways.
 */
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "ErrorStatements.h"
#include "SessionQueries.h"
#include "Application.h"
#include "Report.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One grid column: the header caption, the query field whose display text fills the cells, and a
// fixed pixel width.
struct Column {
    const char* caption;
    const char* field;
    int width;  // 0: the rest of the grid
};

// The order here is the grid's column order, both for the captions and for the cells fillGrid
// writes.
const Column kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA", 76},
    {"Data", "DATA", 74},
    {"Chave", "CHAVE", 69},
    {"Espécie", "ESPECIE", 126},
    {"Documento", "DOCUMENTO", 146},
    {"Descrição", "DESCRICAO", 0},
};

// The report reads dates as dates; SQLite hands them over as ISO text.
class TypedCursor : public zrep::QueryCursor {
public:
    // Keeps a reference to the query, not a copy, so the query must outlive the cursor.
    explicit TypedCursor(zdb::Query& query)
        : zrep::QueryCursor(query)
        , m_query(query)
    {}
    QVariant value(const QString& field) const override
    {
        const zdb::Field* f = m_query.findField(field);
        return f ? typed(*f) : QVariant();
    }
    // An index outside the query's fields, or a cursor past its last record, gives a null QVariant
    // instead of reading a field.
    QVariant valueAt(int index) const override
    {
        if (eof() || index < 0 || index >= m_query.fieldCount())
            return {};
        return typed(m_query.field(index));
    }

private:
    // Date and DateTime fields come back as QDate and QDateTime values, so the report can treat
    // them as dates. Every other type is passed through unchanged, and a null field or a cursor at
    // eof gives a null QVariant.
    QVariant typed(const zdb::Field& f) const
    {
        if (eof() || f.isNull())
            return {};
        if (f.dataType() == zdb::FieldType::Date)
            return f.asDate();
        if (f.dataType() == zdb::FieldType::DateTime)
            return f.asDateTime();
        return f.value();
    }
    zdb::Query& m_query;
};

}  // namespace

// Builds the tool button, the grid with its footer and the report, then fills the grid once while
// the query is still closed.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    // Loads the statements before setStatement below asks for "Q_Inconsistencia" by name.
    errors::loadStatements();
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    auto* divider = new QFrame(ToolBar1);
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedSize(8, 26);
    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(QStringLiteral("&Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    B_Imprime->setFixedSize(65, 26);
    B_Imprime->setAutoRaise(true);
    B_Imprime->setFocusPolicy(Qt::NoFocus);
    B_Imprime->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Imprime->setFont(formFont(11, true));
    B_Imprime->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; padding: 0px; }"));
    // The divider and then the button are inserted before action 1, so they sit right after action
    // 0. If the toolbar has no action 1, value() returns null and both are appended.
    QAction* after = ToolBar1->actions().value(1);  // B_Sair comes first
    ToolBar1->insertWidget(after, divider);
    ToolBar1->insertWidget(after, B_Imprime);
    connect(B_Imprime, &QToolButton::clicked, this, zapp::guard(this, [this] { B_ImprimeClick(B_Imprime); }));

    DS_Inconsistencia = new QStandardItemModel(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    cxGrid1 = new QTableView(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Inconsistencia);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setWordWrap(false);
    cxGrid1->setTextElideMode(Qt::ElideRight);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(19);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setHighlightSections(false);
    cxGrid1->setFrameShape(QFrame::NoFrame);
    // The Office 2003 look: pale blue header and footer, light grid lines.
    cxGrid1->setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: #c5d6ee; selection-background-color: #316ac5; }"
        "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3efff, stop:1 #afd2ff);"
        " color: black; border: 0px; border-right: 1px solid #6f9dd9; border-bottom: 1px solid #6f9dd9;"
        " padding: 2px; }"));

    auto* footer = new QFrame(ClientArea);
    footer->setObjectName(QStringLiteral("cxGrid1FooterRow"));
    footer->setFixedHeight(21);
    footer->setStyleSheet(
        QStringLiteral("QFrame#cxGrid1FooterRow { background: #dbe8fb; border-top: 1px solid #6f9dd9; }"));
    cxGrid1Footer = new QLabel(footer);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxGrid1Footer->setStyleSheet(QStringLiteral("color: black; background: white; border: 1px solid #a0bfe8;"
                                                " padding-right: 2px;"));

    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(footer);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            zapp::guard(this, [this] { placeFooter(); }));
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            zapp::guard(this, [this] { placeFooter(); }));

    // The report is built from a layout stored in the resources and reads its rows through the
    // pipeline named "Q_Relatorio".
    Relatorio = std::make_unique<zrep::Report>(
        zrep::loadLayout(QStringLiteral(":/errors/layouts/ProcessarContabilizacaoInconsistencia.json")));
    // The cursor is declared after the query, so it is destroyed first and never outlives the
    // query it refers to.
    Q_Relatorio = std::make_unique<TypedCursor>(Q_Inconsistencia);
    Relatorio->setPipeline(QStringLiteral("Q_Relatorio"), Q_Relatorio.get());
    Relatorio->beforePrint = [this](zrep::Report&) { RelatorioBeforePrint(Relatorio.get()); };

    Q_Inconsistencia.setStatement(QStringLiteral("Q_Inconsistencia"));
    // The query is not open yet, so this shows only the captions and a count of 0.
    fillGrid();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The grid resizes its sections while it is destroyed; the footer must not follow.
    cxGrid1->horizontalHeader()->disconnect(this);
    cxGrid1->horizontalScrollBar()->disconnect(this);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
}

// The query is reopened before the texts are computed; if reopening throws, the company and period
// texts are left unset.
void TF_ProcessarContabilizacaoInconsistencia::loadInconsistencias()
{
    reopenInconsistencia();
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString first = DataHoraServidor().date().toString(zapp::shortDateFormat());
    const QString second = DataHoraServidor().date().toString(zapp::shortDateFormat());
    sPeriodoContabil = first + QStringLiteral(" a ") + second;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // The device type is set on every click, so the output goes to the printer whatever device the
    // report was last set to.
    Relatorio->setDeviceType(QStringLiteral("Printer"));
    Relatorio->print(this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    // The texts come from loadInconsistencias; until it runs, both labels receive empty strings.
    Relatorio->component(QStringLiteral("pplbEmpresa")).text = sEmpresaContabil;
    Relatorio->component(QStringLiteral("pplbPeriodo")).text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::reopenInconsistencia()
{
    Q_Inconsistencia.close();
    fillGrid();  // the grid never shows rows of a closed query
    Q_Inconsistencia.open();
    fillGrid();
}

void TF_ProcessarContabilizacaoInconsistencia::fillGrid()
{
    // clear() removes the header labels as well as the rows, which is why the captions are set
    // again on every call.
    DS_Inconsistencia->clear();
    QStringList captions;
    for (const Column& c : kColumns)
        captions << QString::fromUtf8(c.caption);
    DS_Inconsistencia->setHorizontalHeaderLabels(captions);
    int rows = 0;
    if (Q_Inconsistencia.isActive()) {
        // The row count is set before the loop so each setItem lands in an existing row; rows
        // counts the records actually read, and that count goes to the footer.
        DS_Inconsistencia->setRowCount(Q_Inconsistencia.recordCount());
        for (Q_Inconsistencia.first(); !Q_Inconsistencia.eof(); Q_Inconsistencia.next(), ++rows) {
            int column = 0;
            for (const Column& c : kColumns) {
                const zdb::Field& f = Q_Inconsistencia.fieldByName(QString::fromLatin1(c.field));
                auto* item = new QStandardItem(f.displayText());
                // Integer and Float fields are right-aligned; everything else, dates included, is
                // left-aligned.
                const bool number = f.dataType() == zdb::FieldType::Integer || f.dataType() == zdb::FieldType::Float;
                item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
                DS_Inconsistencia->setItem(rows, column++, item);
            }
        }
        // Rewinds the query, so the report cursor and any other reader start at the first record.
        Q_Inconsistencia.first();
    }
    QHeaderView* header = cxGrid1->horizontalHeader();
    // Columns with a width get it in pixels; only "Descrição", with width 0, stretches to fill the
    // rest of the grid.
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        if (kColumns[i].width > 0)
            cxGrid1->setColumnWidth(i, kColumns[i].width);
        else
            header->setSectionResizeMode(i, QHeaderView::Stretch);
    }
    cxGrid1Footer->setText(footerText(rows));
    placeFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::placeFooter()
{
    QHeaderView* header = cxGrid1->horizontalHeader();
    // Maps column 0's left edge from the viewport into ClientArea, then makes it relative to the
    // footer frame. When the grid is scrolled 30 pixels to the right, the section's position is
    // -30, so the label moves left with it.
    const QPoint at = cxGrid1->viewport()->mapTo(ClientArea, QPoint(header->sectionViewportPosition(0), 0));
    const int x = at.x() - cxGrid1Footer->parentWidget()->x();
    // The label is inset by one pixel on each side and two from the top, within the 21-pixel
    // frame. With Empresa's 76-pixel column, the label is 74 pixels wide and 17 high.
    cxGrid1Footer->setGeometry(x + 1, 2, header->sectionSize(0) - 2, 17);
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent* event)
{
    TF_Single_Form5::resizeEvent(event);
    // Placed after the base handler, so the label follows column 0 when the window changes size.
    placeFooter();
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText(int count)
{
    // The count is formatted with the default locale's grouping, so 1234 in a locale that groups
    // with periods gives "Total:1.234".
    return QStringLiteral("Total:") + QLocale().toString(count);
}

QString TF_ProcessarContabilizacaoInconsistencia::listing() const
{
    // Reads the model, not the query: the header captions, then one line per model row, then the
    // footer text. An empty grid yields the captions line and the footer line.
    QStringList lines;
    const int columns = DS_Inconsistencia->columnCount();
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << DS_Inconsistencia->headerData(c, Qt::Horizontal).toString();
    lines << cells.join(u'\t');
    for (int r = 0; r < DS_Inconsistencia->rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells << DS_Inconsistencia->index(r, c).data().toString();
        lines << cells.join(u'\t');
    }
    lines << cxGrid1Footer->text();
    return lines.join(u'\n');
}
