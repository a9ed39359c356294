#pragma once
// Enter in a window of the module moves to the next control, as Tab does,
// except in a data grid (the next column, wrapping to the first; the grid
// still receives the key) and in a multi-line text box (a new line).

#include <QChar>

#include <functional>

class QEvent;
class QObject;
class QWidget;

// Key is the typed character; it is set to 0 when the keystroke is consumed.
void nextControlOnEnter(QWidget* window, QChar& Key);

// Key preview for a window that watches the application's events: an Enter
// delivered to the window's focused control goes first to formKeyPress
// (the window's FormKeyPress). True when it consumed the keystroke.
bool previewEnter(QWidget* window, QObject* watched, QEvent* event,
                  const std::function<void(QChar& Key)>& formKeyPress);
