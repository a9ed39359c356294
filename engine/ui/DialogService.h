#pragma once
// One service for every modal question the module asks: message boxes and
// file, print and save dialogs. The Qt implementation shows real dialogs; the
// scripted one answers from a queue so that tests never block.

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QWidget;
class QPrinter;

namespace zui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Button {
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
    Abort = 16,
    Retry = 32,
    Ignore = 64,
    All = 128,
    NoToAll = 256,
    YesToAll = 512,
    Help = 1024
};
using Buttons = int;  // OR of Button values

struct MessageRecord {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = int(Button::Ok);
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Returns the button pressed. Without a caption the title names the kind
    // of message ("Warning", "Error", "Information", "Confirm" for a question);
    // titles and button captions follow the module's language (context
    // "QtDialogs" of its translations).
    virtual Button message(QWidget* parent, const QString& text, Icon icon, Buttons buttons,
                           const QString& caption = {}) = 0;
    // Empty result: cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // False: cancelled. The printer is set up as the user chose.
    virtual bool print(QWidget* parent, QPrinter& printer, bool allowPrintToFile) = 0;
    // The same, with the file offered when the user chooses to print to a
    // file; a service without a file choice of its own ignores it.
    virtual bool print(QWidget* parent, QPrinter& printer, bool allowPrintToFile, const QString& suggestedFile)
    {
        Q_UNUSED(suggestedFile);
        return print(parent, printer, allowPrintToFile);
    }

    static DialogService& instance();
    // Installs a service (takes ownership); nullptr restores the Qt one.
    static void install(std::unique_ptr<DialogService> service);
};

// The untranslated title of a message box without a caption (empty for Icon::None).
const char* titleOf(Icon icon);
// The untranslated caption of a message box button.
const char* captionOf(Button button);

// Answers from queues; records what was asked. Missing answers: OK/Yes for
// messages (the first button offered), cancel for file and print dialogs.
class ScriptedDialogs : public DialogService {
public:
    QVector<MessageRecord> messages;
    QVector<Button> answers;
    QStringList fileAnswers;
    QVector<bool> printAnswers;
    int printCalls = 0;
    QString printFileSuggested;  // the file the last print dialog offered

    Button message(QWidget*, const QString& text, Icon icon, Buttons buttons, const QString& caption) override;
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override;
    QString openFileName(QWidget*, const QString&, const QString&) override;
    bool print(QWidget*, QPrinter&, bool) override;
    bool print(QWidget* parent, QPrinter& printer, bool allowPrintToFile, const QString& suggestedFile) override;
};

}  // namespace zui
