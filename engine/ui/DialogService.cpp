/*
 * Implements the dialog service twice: a Qt service that builds real QMessageBox, QFileDialog and
 * QPrintDialog dialogs, and the scripted service whose queues tests fill. One table of buttons
 * drives both message implementations. Its order fixes the order the buttons appear in, which
 * button counts as first, and the fallback answers. instance() creates the Qt service lazily
 * whenever nothing is installed, and install() replaces whatever is held. A test therefore
 * installs ScriptedDialogs before the code under test calls instance(). Titles and captions are
 * marked for translation in the context "QtDialogs" and are translated when a box is built.
 */
#include "DialogService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace zui {
namespace {

// Ties a module button to the Qt standard button it is shown as and to its untranslated caption.
struct ButtonKind {
    Button button;
    QMessageBox::StandardButton standard;  // NoButton: a button of our own
    const char* caption;
};

// In the order the buttons are offered. "&All" has no standard button of Qt.
const ButtonKind kButtons[] = {
    {Button::Yes, QMessageBox::Yes, QT_TRANSLATE_NOOP("QtDialogs", "&Yes")},
    {Button::No, QMessageBox::No, QT_TRANSLATE_NOOP("QtDialogs", "&No")},
    {Button::Ok, QMessageBox::Ok, QT_TRANSLATE_NOOP("QtDialogs", "OK")},
    {Button::Cancel, QMessageBox::Cancel, QT_TRANSLATE_NOOP("QtDialogs", "Cancel")},
    {Button::Abort, QMessageBox::Abort, QT_TRANSLATE_NOOP("QtDialogs", "&Abort")},
    {Button::Retry, QMessageBox::Retry, QT_TRANSLATE_NOOP("QtDialogs", "&Retry")},
    {Button::Ignore, QMessageBox::Ignore, QT_TRANSLATE_NOOP("QtDialogs", "&Ignore")},
    {Button::All, QMessageBox::NoButton, QT_TRANSLATE_NOOP("QtDialogs", "&All")},
    {Button::NoToAll, QMessageBox::NoToAll, QT_TRANSLATE_NOOP("QtDialogs", "N&o to All")},
    {Button::YesToAll, QMessageBox::YesToAll, QT_TRANSLATE_NOOP("QtDialogs", "Yes to &All")},
    {Button::Help, QMessageBox::Help, QT_TRANSLATE_NOOP("QtDialogs", "&Help")},
};

// Mask of every button bit. Help is 1024, so the mask is 2047 and covers each value from Ok (1) to
// Help. A buttons argument with none of these bits set gets an OK button.
constexpr int kAnyButton = int(Button::Help) * 2 - 1;

// Looks a caption up in the module's translations under the same context the table marks it with.
QString translated(const char* text)
{
    return QCoreApplication::translate("QtDialogs", text);
}

// Shows real modal dialogs; each call blocks until the user answers.
class QtDialogs : public DialogService {
public:
    Button message(QWidget* parent, const QString& text, Icon icon, Buttons buttons, const QString& caption) override
    {
        QMessageBox box(parent);
        box.setText(text);
        // An explicit caption wins. Without one, a plain message is titled with the application
        // name and any other with its kind; for example, Icon::Warning gives the translated
        // "Warning".
        box.setWindowTitle(!caption.isEmpty()       ? caption
                               : icon == Icon::None ? QApplication::applicationName()
                                                    : translated(titleOf(icon)));
        switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
        }
        // Example: buttons == 0 or buttons == 4096 shows a lone OK button.
        if (!(buttons & kAnyButton))
            buttons = int(Button::Ok);
        // Maps each button added to the module button it stands for, so the click can be mapped
        // back.
        QHash<QAbstractButton*, Button> offered;
        Button first = Button::Ok;
        for (const ButtonKind& kind : kButtons) {
            if (!(buttons & int(kind.button)))
                continue;
            // All has no Qt standard button, so it is added as a custom button with the Yes role.
            // Standard buttons keep Qt's own roles.
            QAbstractButton* b = kind.standard == QMessageBox::NoButton
                ? box.addButton(translated(kind.caption), QMessageBox::YesRole)
                : box.addButton(kind.standard);
            // Standard buttons would show Qt's texts; overwriting them keeps every caption in the
            // module's translation.
            b->setText(translated(kind.caption));
            // The first button added, in table order, is the last fallback answer. For example,
            // No|Cancel makes No the first, since No precedes Cancel in the table.
            if (offered.isEmpty())
                first = kind.button;
            offered.insert(b, kind.button);
        }
        box.exec();
        // clickedButton() is null when the box closes without a click, and null is never in the
        // map.
        if (offered.contains(box.clickedButton()))
            return offered.value(box.clickedButton());
        // Closed by the window's close box or Esc.
        for (Button b : {Button::Cancel, Button::No})
            if (buttons & int(b))
                return b;
        // Neither Cancel nor No was offered; for example, Yes|Retry closed without a click returns
        // Yes, the first offered.
        return first;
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
    // Same as the four-argument form with no suggested file.
    bool print(QWidget* parent, QPrinter& printer, bool allowPrintToFile) override
    {
        return print(parent, printer, allowPrintToFile, {});
    }
    bool print(QWidget* parent, QPrinter& printer, bool allowPrintToFile, const QString& suggestedFile) override
    {
        // The dialog works on printer directly, so an accepted dialog leaves the user's choices in
        // it.
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, allowPrintToFile);
        // Qt's dialog offers the working or home folder; its file box is the
        // only place another default can go without choosing the file output.
        // It fills that box when it shows, hence once it runs.
        if (allowPrintToFile && !suggestedFile.isEmpty())
            QTimer::singleShot(0, &dialog, [&dialog, suggestedFile] {
                // The line edit is found by its object name inside Qt's dialog. When no child has
                // that name, nothing is set and the dialog keeps its own default.
                if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
                    file->setText(suggestedFile);
            });
        // exec() runs the event loop that fires the zero-delay timer once the dialog is up. The
        // timer's context is the dialog, so it cannot fire after the dialog is gone.
        return dialog.exec() == QDialog::Accepted;
    }
};

// The installed service: a function-local static built on first use, empty until instance() or
// install() fills it.
std::unique_ptr<DialogService>& current()
{
    static std::unique_ptr<DialogService> service;
    return service;
}

}  // namespace

// Returns the untranslated text, so callers and tests can compare it and translate it later in the
// same context.
const char* titleOf(Icon icon)
{
    switch (icon) {
    case Icon::Warning: return QT_TRANSLATE_NOOP("QtDialogs", "Warning");
    case Icon::Error: return QT_TRANSLATE_NOOP("QtDialogs", "Error");
    case Icon::Information: return QT_TRANSLATE_NOOP("QtDialogs", "Information");
    case Icon::Question: return QT_TRANSLATE_NOOP("QtDialogs", "Confirm");
    case Icon::None: break;
    }
    return "";
}

// Linear search of the table. A value not in it, such as an OR of two buttons, gives an empty
// string.
const char* captionOf(Button button)
{
    for (const ButtonKind& kind : kButtons)
        if (kind.button == button)
            return kind.caption;
    return "";
}

// Builds the Qt service on first use when none is installed. The reference returned points at the
// held service until the next install().
DialogService& DialogService::instance()
{
    auto& s = current();
    if (!s)
        s = std::make_unique<QtDialogs>();
    return *s;
}

// Destroys the previous service here, so references taken from instance() before this call must
// not be used afterwards.
void DialogService::install(std::unique_ptr<DialogService> service)
{
    current() = std::move(service);
}

// Every call is recorded first, including calls answered from the queue. A queued answer is
// returned as it is, whether or not that button was offered.
Button ScriptedDialogs::message(QWidget*, const QString& text, Icon icon, Buttons buttons, const QString& caption)
{
    messages.push_back({text, caption, icon, buttons});
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With no queued answer, the first offered of Ok, Yes, No and Cancel, in that order; for
    // example, Yes|No|Cancel answers Yes.
    for (Button b : {Button::Ok, Button::Yes, Button::No, Button::Cancel})
        if (buttons & int(b))
            return b;
    // Otherwise the first offered button in table order; for example, Retry|Ignore answers Retry.
    // With no button offered at all, the answer is Ok.
    for (const ButtonKind& kind : kButtons)
        if (buttons & int(kind.button))
            return kind.button;
    return Button::Ok;
}

// Save and open dialogs share one queue, consumed in call order. An empty queue gives an empty
// string, read as cancelled.
QString ScriptedDialogs::saveFileName(QWidget*, const QString&, const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget*, const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

// Records the suggested file, then delegates, so printCalls counts a call through either overload
// exactly once.
bool ScriptedDialogs::print(QWidget* parent, QPrinter& printer, bool allowPrintToFile, const QString& suggestedFile)
{
    printFileSuggested = suggestedFile;
    return print(parent, printer, allowPrintToFile);
}

bool ScriptedDialogs::print(QWidget*, QPrinter&, bool)
{
    // An empty queue answers false, as a cancelled print dialog would.
    ++printCalls;
    return printAnswers.isEmpty() ? false : printAnswers.takeFirst();
}

}  // namespace zui
