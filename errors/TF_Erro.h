#pragma once
// TF_Erro: the module's error dialog. DBSync installs Translate as the
// application's exception event: a message with the online-accounting marker
// "CTB_ONLINE" opens the inconsistency viewer, any other message is worded by
// the host's varko.pkg_erro.mensagem_erro and shown in this borderless
// window, the raw text kept for "Copiar informações técnicas". One instance,
// F_Erro, lives from the library's load to LibExit.

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The raw message of the last exception shown.
    QString sMensagemTecnica;

    // The application's exception event.
    virtual void Translate(QObject* Sender, const std::exception& E);
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void Copiarinformaestcnicas1Click(QObject* Sender);

    // What "Copiar informações técnicas" puts on the clipboard: five lines,
    // each followed by CR LF.
    QString technicalText() const;

    // The two pictures, drawn at their stored sizes.
    static QPixmap backgroundPicture();
    static QPixmap warningPicture();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accountingPath(const QString& message);
    // The host's wording of a raw message; the raw message when the host
    // gives none or the translation itself fails (failure, if any, set).
    QString translated(const QString& message, QString* failure) const;
    void showModalMessage();

    int m_depth = 0;
};

extern TF_Erro* F_Erro;
