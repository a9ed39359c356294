#include "EnterKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {
// QWidget::focusNextChild is protected; the window moves focus as Tab would. A pointer to the member taken in a
// subclass is a pointer to QWidget's member, callable on any widget (no cast of the window to a type it is not).
struct FocusMover : QWidget {
    static void next(QWidget* window) { (window->*(&FocusMover::focusNextChild))(); }
};
}  // namespace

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

bool previewEnter(QWidget* window, QObject* watched, QEvent* event, const std::function<void(QChar& Key)>& formKeyPress)
{
    if (event->type() != QEvent::KeyPress || !window->isActiveWindow())
        return false;
    // Only the first delivery, to the focused control; a key it ignores
    // travels on to its parents and must not be handled twice.
    QWidget* focused = QApplication::focusWidget();
    if (watched != focused || !focused || focused->window() != window)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    QChar ch(13);
    formKeyPress(ch);
    return ch.isNull();
}
