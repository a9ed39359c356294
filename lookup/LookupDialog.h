#pragma once
// What the three lookup dialogs share: the white tool strip with "&OK",
// "&Cancela" and the hidden "&Tabela", a read-only grid over the dialog's
// query on "Data_Base", and context menus whose shortcuts are looked up from
// the focused control outwards, the window's own menu last.

#include "TF_Global_Form5.h"
#include "QueryModel.h"
#include "zdb.h"

#include <QHash>
#include <QVariant>

class QAction;
class QMenu;
class QTableView;
class QToolButton;

class LookupDialog : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit LookupDialog(QWidget* parent = nullptr);
    ~LookupDialog() override;

    static constexpr int kPageRows = 500;  // rows the query brings at a time

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Tabela = nullptr;  // hidden, no action
    QTableView* DBGrid1 = nullptr;
    zdb::Query Query;
    QueryModel* DataSource1 = nullptr;
    QMenu* PopupMenu1 = nullptr;  // Pesquisar1 (F3), OK1 (Enter), Cancela1 (Esc)
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;

    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
    virtual void DBGrid1DblClick(QObject* Sender);
    virtual void DBGrid1TitleClick(int column) = 0;
    virtual void FormShow(QObject* Sender);
    // After every opening of the query, before the grid moves to the first row.
    virtual void QueryAfterOpen(QObject* Sender);

    // The search button's click handler: what Pesquisar1 runs. Called
    // directly, so that a silent abort ends the menu item's action as well.
    virtual void searchClick() = 0;

protected:
    // A flat strip button with its glyph above the caption, at the end of the
    // strip or before the given item.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint, int standardIcon,
                               QAction* before = nullptr);
    // Shows or hides a button of the strip.
    void setToolButtonVisible(QToolButton* button, bool visible);
    // A menu of shortcuts for keys typed in widget or its children (and its
    // context menu on a right click).
    void setContextMenu(QWidget* widget, QMenu* menu);
    // A menu item bound to a handler through the exception wrapper.
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                         std::function<void()> handler);

    // Shows the dialog modally; true when it ended with OK.
    bool execModal();
    // Value of field `field` (0-based) of the grid's current row, with the
    // field's own type; Null on an empty grid. Throws for a field outside the list.
    QVariant currentValue(int field);
    void goToFirstRow();
    void fitColumns();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHash<QWidget*, QMenu*> m_menus;
    QHash<QToolButton*, QAction*> m_stripActions;
};
