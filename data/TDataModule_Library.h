#pragma once
// The module's shared services: the one database "Data_Base" (borrowed from
// the host after DBSync, else connecting by itself with the settings), the
// language dispatcher and the localizer of Qt's own texts. One instance,
// DataModule_Library, lives from the library's load to LibExit.

#include "TcxLocalizer.h"
#include "TsiLangDispatcher.h"
#include "zdb.h"

#include <QObject>
#include <QStringList>

class TDataModule_Library : public QObject {
    Q_OBJECT
    // Read-only views for hosts and tests; password values are masked.
    Q_PROPERTY(int activeLanguage READ activeLanguage)
    Q_PROPERTY(QStringList databaseParams READ databaseParams)
    Q_PROPERTY(bool databaseAttached READ databaseAttached)
    Q_PROPERTY(bool databaseConnected READ databaseConnected)

public:
    // Builds the components; the creation handler DataModuleCreate is left to
    // the creator, which routes its failures to the exception event.
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    TsiLangDispatcher siLangDispatcher_Main;
    zdb::Database Database1;
    TcxLocalizer cxLocalizer;

    // Runs when Database1 has logged in by itself: role, national-language
    // parameters, the default company.
    void Database1AfterConnect(zdb::Database& Sender);
    // Loads "traducaodevexpress.ini" from the host executable's folder, if
    // there is one, into cxLocalizer (second language) and activates it.
    void DataModuleCreate(QObject* Sender);
    void SetEmpresa(double codigo_empresa);

    int activeLanguage() const { return siLangDispatcher_Main.activeLanguage(); }
    QStringList databaseParams() const;
    bool databaseAttached() const { return Database1.attached(); }
    bool databaseConnected() const { return Database1.connected(); }

    // The design-time parameter list (the settings filled in).
    static QStringList designParams(const QString& serverName, const QString& userName, const QString& password);
    // DEFAULT COMPANY of a parameter list as a number; 1 when missing or not a number.
    static double defaultCompany(const zdb::Database& database);
    // Puts the data module's statements into the catalog; safe to call again.
    static void loadStatements();
};

extern TDataModule_Library* DataModule_Library;
