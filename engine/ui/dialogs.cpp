/*
 * Implements the dialog service with a Qt part that shows real message, file and print dialogs, a
 * scripted part that answers from queues, and the holder behind instance() and install(). The
 * message box offers only Ok, Cancel, Yes and No, titles a box without a caption with the
 * application name, and maps the result back onto those four buttons. instance() builds the Qt
 * service lazily when nothing is installed; install() replaces the service held and destroys the
 * old one.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace zui {
namespace {

class QtDialogs : public DialogService {
public:
    Button message(QWidget* parent, const QString& text, Icon icon, Buttons buttons,
                   const QString& caption) override
    {
        QMessageBox box(parent);
        box.setText(text);
        // Without a caption the title is the application name, whatever the icon.
        box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
        switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
        }
        // Only these four module buttons are turned into Qt standard buttons; other bits in
        // buttons have no effect on the box.
        QMessageBox::StandardButtons sb;
        if (buttons & int(Button::Ok)) sb |= QMessageBox::Ok;
        if (buttons & int(Button::Cancel)) sb |= QMessageBox::Cancel;
        if (buttons & int(Button::Yes)) sb |= QMessageBox::Yes;
        if (buttons & int(Button::No)) sb |= QMessageBox::No;
        box.setStandardButtons(sb);
        // exec() returns the value of the standard button clicked. Any result other than Yes, No
        // or Cancel, Ok included, reads as Ok.
        switch (box.exec()) {
        case QMessageBox::Yes: return Button::Yes;
        case QMessageBox::No: return Button::No;
        case QMessageBox::Cancel: return Button::Cancel;
        default: return Button::Ok;
        }
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, {}, filter);
    }
    // An accepted dialog leaves the user's choices in printer. Print to file is offered only when
    // allowPrintToFile is set.
    bool print(QWidget* parent, QPrinter& printer, bool allowPrintToFile) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, allowPrintToFile);
        return dialog.exec() == QDialog::Accepted;
    }
};

// Holds the installed service; it stays empty until the first instance() or install().
std::unique_ptr<DialogService>& current()
{
    static std::unique_ptr<DialogService> service;
    return service;
}

} // namespace

DialogService& DialogService::instance()
{
    auto& s = current();
    if (!s)
        s = std::make_unique<QtDialogs>();
    return *s;
}

void DialogService::install(std::unique_ptr<DialogService> service)
{
    current() = std::move(service);
}

Button ScriptedDialogs::message(QWidget*, const QString& text, Icon icon, Buttons buttons,
                                const QString& caption)
{
    messages.push_back({text, caption, icon, buttons});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Without a queued answer, the first offered of Ok, Yes, No and Cancel; with none of them
    // offered, Ok.
    for (Button b : {Button::Ok, Button::Yes, Button::No, Button::Cancel})
        if (buttons & int(b))
            return b;
    return Button::Ok;
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString&, const QString&, const QString&)
{
    // Save and open dialogs share one queue, consumed in call order; an empty queue answers as a
    // cancel.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget*, const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

bool ScriptedDialogs::print(QWidget*, QPrinter&, bool)
{
    // Counted even when no answer is queued; an empty queue answers false, as a cancel.
    ++printCalls;
    return printAnswers.isEmpty() ? false : printAnswers.takeFirst();
}

} // namespace zui
