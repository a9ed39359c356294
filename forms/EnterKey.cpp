#include "EnterKey.h"

#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {
// QWidget::focusNextChild is protected; the window moves focus as Tab would.
struct FocusMover : QWidget {
    static void next(QWidget* window) { static_cast<FocusMover*>(window)->focusNextChild(); }
};
}

void nextControlOnEnter(QWidget* window, QChar& Key)
{
    if (Key != QChar(13))
        return;
    QWidget* focused = window->focusWidget();
    // A cell editor belongs to its grid.
    for (QWidget* w = focused; w && w != window; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<QTableView*>(w)) {
            if (!grid->model())
                return;
            const QModelIndex current = grid->currentIndex();
            const int columns = grid->model()->columnCount();
            const int column = current.column() >= columns - 1 ? 0 : current.column() + 1;
            grid->setCurrentIndex(grid->model()->index(std::max(0, current.row()), column));
            return;
        }
    }
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))
        return;
    Key = QChar(0);
    FocusMover::next(window);
}
