/*
 * Builds the window shared by the lookup dialogs: a tool strip with OK and Cancela, a read-only
 * grid over a QueryModel that wraps the dialog's Query, and context menus whose shortcuts are
 * dispatched by an application-wide event filter. When the model reports a successful open,
 * QueryAfterOpen runs first, then the columns are sized and the first row is selected. execModal
 * shows the dialog and reports acceptance, after which currentValue reads a field of the grid's
 * current row. m_menus ties widgets to the menus the filter searches, and m_stripActions ties
 * strip buttons to their toolbar actions so they can be shown or hidden.
 */
#include "LookupDialog.h"

#include "TF_Consult_Form5.h"
#include "Application.h"

#include <QApplication>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

LookupDialog::LookupDialog(QWidget* parent)
    : TF_Global_Form5(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    // The 26-pixel buttons fill the strip's height: no margin above them.
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ToolBar1->setIconSize(QSize(12, 12));
    // OK and Cancela stand before the strip's divider.
    QAction* divider = ToolBar1->actions().value(0);
    // Both OK and Cancela are inserted before the same divider, so the strip reads OK, Cancela,
    // divider; Tabela below has no anchor and is appended after the divider.
    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), {}, QStyle::SP_DialogOkButton, divider);
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {},
                              QStyle::SP_DialogCancelButton, divider);
    B_Tabela =
        addToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), {}, QStyle::SP_FileDialogDetailedView);
    // A widget placed in a QToolBar is shown or hidden through the action that holds it, which is
    // why setToolButtonVisible goes through m_stripActions.
    setToolButtonVisible(B_Tabela, false);
    connect(B_OK, &QToolButton::clicked, this, zapp::guard(this, [this] { B_OKClick(B_OK); }));
    connect(B_Cancela, &QToolButton::clicked, this, zapp::guard(this, [this] { B_CancelaClick(B_Cancela); }));

    // The caller's statement runs as the one statement it must be. Its rows
    // arrive a page at a time as the grid scrolls: a lookup over a million
    // rows opens as fast as over a page of them.
    Query.setSingleStatement(true);
    Query.setPageSize(kPageRows);
    DataSource1 = new QueryModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new QTableView(ClientArea);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    // One selected cell at a time means the current index names a single row for currentValue.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setAlternatingRowColors(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->verticalHeader()->setFixedWidth(12);
    QFont titles = DBGrid1->horizontalHeader()->font();
    titles.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titles);
    // Clickable titles emit sectionClicked, which is routed to the subclass's DBGrid1TitleClick.
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGrid1);
    connect(DBGrid1, &QTableView::doubleClicked, this, zapp::guard(this, [this] { DBGrid1DblClick(DBGrid1); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            zapp::guard(this, [this](int section) { DBGrid1TitleClick(section); }));
    // A fetch failure reported as a signal is turned back into a DbError inside the guarded
    // handler.
    connect(DataSource1, &QueryModel::fetchFailed, this,
            zapp::guard(this, [](const QString& message) { throw zdb::DbError(message); }));
    connect(DataSource1, &QueryModel::opened, this, zapp::guard(this, [this] {
                // QueryAfterOpen runs first so a subclass can hide columns before fitColumns
                // measures them and goToFirstRow skips hidden ones.
                QueryAfterOpen(this);
                fitColumns();
                goToFirstRow();
            }));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = addMenuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"),
                             QKeySequence(Qt::Key_F3), [this] { searchClick(); });
    PopupMenu1->addSeparator();
    // OK1 and Cancela1 click the strip buttons, so Enter and Esc take the same path as a mouse
    // click, including any override of B_OKClick or B_CancelaClick.
    OK1 = addMenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                      [this] { B_OK->click(); });
    Cancela1 = addMenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                           QKeySequence(Qt::Key_Escape), [this] { B_Cancela->click(); });
    // PopupMenu2 is left empty and unbound here; subclasses fill it and attach it to their own
    // widgets.
    setContextMenu(DBGrid1, PopupMenu1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));

    // Keys reach the menus before the control that has focus.
    qApp->installEventFilter(this);
}

LookupDialog::~LookupDialog() = default;

QToolButton* LookupDialog::addToolButton(const QString& name, const QString& caption, const QString& hint,
                                         int standardIcon, QAction* before)
{
    QToolButton* button = TF_Consult_Form5::stripButton(ToolBar1, name, caption, hint, standardIcon);
    // insertWidget and addWidget return the action that carries the button; it is kept for later
    // visibility changes.
    m_stripActions[button] = before ? ToolBar1->insertWidget(before, button) : ToolBar1->addWidget(button);
    return button;
}

void LookupDialog::setToolButtonVisible(QToolButton* button, bool visible)
{
    // A button not added through addToolButton has no entry, so value() yields nullptr and nothing
    // changes.
    if (QAction* action = m_stripActions.value(button))
        action->setVisible(visible);
}

void LookupDialog::setContextMenu(QWidget* widget, QMenu* menu)
{
    m_menus[widget] = menu;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context, so the popup connection ends when the menu is
    // destroyed.
    connect(widget, &QWidget::customContextMenuRequested, menu,
            [widget, menu](const QPoint& pos) { menu->popup(widget->mapToGlobal(pos)); });
}

QAction* LookupDialog::addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                                   std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, zapp::guard(this, std::move(handler)));
    return action;
}

void LookupDialog::B_OKClick(QObject*)
{
    done(QDialog::Accepted);
}

void LookupDialog::B_CancelaClick(QObject*)
{
    done(QDialog::Rejected);
}

void LookupDialog::DBGrid1DblClick(QObject*)
{
    // Going through click() fires the clicked signal, so a double-click ends the dialog exactly as
    // the OK button does.
    B_OK->click();
}

// Empty hooks for subclasses; FormShow is reached from showEvent and QueryAfterOpen from the
// model's opened signal.
void LookupDialog::FormShow(QObject*) {}

void LookupDialog::QueryAfterOpen(QObject*) {}

bool LookupDialog::execModal()
{
    // Resetting the result first means a dialog closed by any path other than OK reads as not
    // accepted, even if an earlier run was accepted.
    setResult(QDialog::Rejected);
    zapp::Application::showModal(this);
    return result() == QDialog::Accepted;
}

QVariant LookupDialog::currentValue(int field)
{
    Query.field(field);  // a field outside the list fails here
    const int rows = DataSource1->rowCount();
    if (rows == 0)
        return {};
    // With rows but no current index, row 0 is used: a three-row grid nobody has clicked returns
    // the first row's value.
    const QModelIndex current = DBGrid1->currentIndex();
    return DataSource1->value(current.isValid() ? current.row() : 0, field);
}

void LookupDialog::fitColumns()
{
    // Wide enough to read, never wider than half the window; the first rows decide.
    DBGrid1->horizontalHeader()->setResizeContentsPrecision(50);
    // With the precision set to 50, only the first 50 rows are measured, so a long result does not
    // slow the opening.
    DBGrid1->resizeColumnsToContents();
    // Each width is capped at half the window: in a 426-pixel dialog no column starts wider than
    // 213 pixels.
    for (int c = 0; c < DataSource1->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, std::min(DBGrid1->columnWidth(c), width() / 2));
}

void LookupDialog::goToFirstRow()
{
    if (DataSource1->rowCount() == 0)
        return;
    // The current cell becomes row 0 in the leftmost visible column; if every column is hidden no
    // cell is selected and currentValue falls back to row 0.
    for (int c = 0; c < DataSource1->columnCount(); ++c) {
        if (!DBGrid1->isColumnHidden(c)) {
            DBGrid1->setCurrentIndex(DataSource1->index(0, c));
            return;
        }
    }
}

namespace {

// Keypad Enter arrives as Key_Enter with the keypad modifier; mapping it to Return without that
// modifier lets it match the Return shortcuts of OK1 and Localizar1.
QKeyCombination normalized(QKeyCombination key)
{
    Qt::Key k = key.key();
    if (k == Qt::Key_Enter)
        k = Qt::Key_Return;
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, k);
}

}  // namespace

bool LookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TF_Global_Form5::eventFilter(watched, event);
    // Only the first delivery, to the focused control; an ignored key travels
    // on to the parents and must not be handled twice.
    QWidget* focused = QApplication::focusWidget();
    // The filter sits on the whole application, so it sees keys meant for every window; only the
    // delivery to the focused control of this dialog is considered.
    if (watched != focused || !focused || focused->window() != this)
        return TF_Global_Form5::eventFilter(watched, event);
    const QKeyCombination key = normalized(static_cast<QKeyEvent*>(event)->keyCombination());
    // The walk goes from the focused control up through its parents and stops after the dialog
    // itself, so a child's menu wins over the window's: Enter in a field bound to PopupMenu2
    // triggers that menu's item rather than OK1.
    for (QWidget* w = focused; w; w = w == this ? nullptr : w->parentWidget()) {
        QMenu* menu = m_menus.value(w);
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isEnabled() || action->shortcut().isEmpty())
                continue;
            // Only the first key of a multi-key shortcut is compared.
            if (normalized(action->shortcut()[0]) == key) {
                action->trigger();
                // Returning true consumes the key, so the focused control never sees it.
                return true;
            }
        }
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

void LookupDialog::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window;
    // FormShow runs only for shows requested by the program.
    if (!event->spontaneous())
        zapp::handle(this, [this] { FormShow(this); });
}

void LookupDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc cancels only through a menu that offers it.
    if (event->key() == Qt::Key_Escape) {
        // An Esc that reaches here was not claimed by any bound menu item, and accepting it keeps
        // the base class from handling it.
        event->accept();
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}
