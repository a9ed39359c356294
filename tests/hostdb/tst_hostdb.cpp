// The reference host database on both backends: schema, demo data, host
// functions and the per-session behaviour a real host gives.

#include "Decimal.h"
#include "oracle_format.h"
#include "testdb.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <map>

using testdb::Backend;
using testdb::TestDatabase;

namespace {

// A host function's name on a backend: schema-qualified in PostgreSQL,
// bare in SQLite.
QString fn(Backend backend, const char* schema, const char* name)
{
    return backend == Backend::PostgreSQL ? QString::fromLatin1(schema) + u'.' + QLatin1String(name)
                                          : QString::fromLatin1(name);
}

// Runs a statement; the rows, or the driver's error text as thrown DbError.
QList<QVariantList> rows(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw zdb::DbError(q.lastError().databaseText());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw zdb::DbError(q.lastError().databaseText());
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

QVariant value(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    const auto r = rows(db, sql, binds);
    return r.isEmpty() ? QVariant() : r.first().value(0);
}

QString errorOf(QSqlDatabase& db, const QString& sql)
{
    try {
        rows(db, sql);
    } catch (const zdb::DbError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

class TestHostDb : public QObject {
    Q_OBJECT

    std::map<Backend, std::unique_ptr<TestDatabase>> m_demo;
    int m_connection = 0;

    // One demo database per backend, shared by the tests (each leaves it as it found it).
    TestDatabase& demo(Backend backend)
    {
        auto& slot = m_demo[backend];
        if (!slot)
            slot = TestDatabase::create(backend, true);
        return *slot;
    }
    QSqlDatabase connect(Backend backend)
    {
        return demo(backend).open(QStringLiteral("hostdb_%1").arg(++m_connection));
    }

private slots:
    void backends_data()
    {
        testdb::addBackendColumn();
        testdb::addBackendRows();
    }

    void demoCompanies_data() { backends_data(); }
    void demoCompanies()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const auto companies = rows(db,
                                    QStringLiteral("SELECT codigo_empresa, razao_social, logotipo, %1(codigo_empresa)"
                                                   " FROM varko_fis.empresa ORDER BY codigo_empresa")
                                        .arg(fn(backend, "varko", "permissao_empresa")));
        QList<int> codes, visible;
        for (const auto& c : companies) {
            codes << c[0].toInt();
            if (c[3].toInt() == 1)
                visible << c[0].toInt();
        }
        QCOMPARE(codes, (QList<int>{1, 2, 3, 5, 101}));
        QCOMPARE(visible, (QList<int>{1, 2, 3, 101}));
        QCOMPARE(companies[0][1].toString(), QStringLiteral("Frigorífico São Jorge Ltda"));

        // Company 1 carries the 8-byte graphic header, 2 a bare bitmap, 3 none.
        const QByteArray withHeader = companies[0][2].toByteArray();
        QCOMPARE(withHeader.left(4), QByteArray("\x01\x00\x00\x01", 4));
        const quint32 size = qFromLittleEndian<quint32>(withHeader.constData() + 4);
        QCOMPARE(qsizetype(size), withHeader.size() - 8);
        QCOMPARE(withHeader.mid(8, 2), QByteArray("BM"));
        QCOMPARE(companies[1][2].toByteArray().left(2), QByteArray("BM"));
        QVERIFY(companies[2][2].isNull());

        // Visibility follows the user: the manager sees the hidden company too.
        QCOMPARE(
            value(db, QStringLiteral("SELECT count(*) FROM varko.usuario_empresa WHERE usuario = 'GERENTE'")).toInt(),
            5);
    }

    // A failed schema creation changes nothing: here the objects exist already.
    void createSchemaIsAllOrNothing_data() { backends_data(); }
    void createSchemaIsAllOrNothing()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const QString rules = QStringLiteral("SELECT count(*) FROM varko.mensagem_erro_regra");
        const int before = value(db, rules).toInt();
        QVERIFY(before > 0);
        QVERIFY_THROWS_EXCEPTION(zdb::DbError, hostdb::createSchema(db));
        QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM varko_fis.empresa")).toInt(), 5);
        QCOMPARE(value(db, rules).toInt(), before);
    }

    void sessionRowsStayApart_data() { backends_data(); }
    void sessionRowsStayApart()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase a = connect(backend);
        QSqlDatabase b = connect(backend);
        const QString insert =
            QStringLiteral("INSERT INTO varko.varko_session (name, c_value, n_value) VALUES (?, ?, ?)");
        rows(a, insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 5});
        rows(a, insert, {QStringLiteral("*bde*LANGUAGE"), QStringLiteral("3"), 6});
        rows(b, insert, {QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("ORCL"), 1});
        const QString names = QStringLiteral("SELECT name FROM varko.varko_session ORDER BY n_value");
        auto namesOf = [&](QSqlDatabase& db) {
            QStringList out;
            for (const auto& r : rows(db, names))
                out << r[0].toString();
            return out;
        };
        // The demo's rows of another session are seen by neither.
        QCOMPARE(namesOf(a), (QStringList{QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("*bde*LANGUAGE")}));
        QCOMPARE(namesOf(b), QStringList{QStringLiteral("*BDE*SERVER NAME")});

        // The handoff's deletion takes the exact upper-case prefix of its own session only.
        rows(b, QStringLiteral("DELETE FROM varko.varko_session WHERE name LIKE '*BDE*%'"));
        QVERIFY(namesOf(b).isEmpty());
        QCOMPARE(namesOf(a).size(), 2);
        rows(a, QStringLiteral("DELETE FROM varko.varko_session WHERE name LIKE '*BDE*%'"));
        QCOMPARE(namesOf(a), QStringList{QStringLiteral("*bde*LANGUAGE")});
        rows(a, QStringLiteral("DELETE FROM varko.varko_session"));
        QCOMPARE(value(a, QStringLiteral("SELECT count(*) FROM varko.varko_session_data")).toInt(), 4);
    }

    void companyPerConnection_data() { backends_data(); }
    void companyPerConnection()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase a = connect(backend);
        QSqlDatabase b = connect(backend);
        const QString get = QStringLiteral("SELECT %1()").arg(fn(backend, "varko", "pkg_varko_get_empresa"));
        const QString set = QStringLiteral("SELECT %1(?)").arg(fn(backend, "varko", "pkg_varko_set_empresa"));
        QVERIFY(value(a, get).isNull());
        rows(a, set, {7.0});
        rows(b, set, {101});
        QCOMPARE(value(a, get).toDouble(), 7.0);
        QCOMPARE(value(b, get).toDouble(), 101.0);
        rows(a, set, {QVariant(QMetaType(QMetaType::Double))});
        QVERIFY(value(a, get).isNull());
    }

    void dayNames_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("english");
        const char* days[][3] = {
            {"2026-12-14", "14/12/2026       SEG", "MON"}, {"2026-12-15", "15/12/2026       TER", "TUE"},
            {"2026-12-16", "16/12/2026       QUA", "WED"}, {"2026-12-17", "17/12/2026       QUI", "THU"},
            {"2026-12-18", "18/12/2026       SEX", "FRI"}, {"2026-12-19", "19/12/2026       SÁB", "SAT"},
            {"2026-12-20", "20/12/2026       DOM", "SUN"}};
        for (Backend backend : {Backend::SQLite, Backend::PostgreSQL})
            for (const auto& d : days)
                QTest::addRow("%s/%s", backend == Backend::SQLite ? "sqlite" : "postgresql", d[0])
                    << backend << QString::fromLatin1(d[0]) << QString::fromUtf8(d[1]) << QString::fromLatin1(d[2]);
    }
    void dayNames()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, date);
        QFETCH(QString, portuguese);
        QFETCH(QString, english);
        const QString toChar = fn(backend, "varko", "to_char");
        const QString d = backend == Backend::PostgreSQL ? QStringLiteral("date '%1'").arg(date) : u'\'' + date + u'\'';
        // The session's date text, seven blanks, the day's abbreviation.
        const QString sql = QStringLiteral("SELECT %1(%2) || '       ' || %1(%2, 'DY')").arg(toChar, d);
        QSqlDatabase host = connect(backend);  // the host has set the language parameters
        QCOMPARE(value(host, sql).toString(), portuguese);

        // A session that never set them keeps the server's defaults.
        const QString name = QStringLiteral("hostdb_raw_%1").arg(++m_connection);
        {
            QSqlDatabase raw = zdb::openConnection(demo(backend).url(), name);
            QCOMPARE(value(raw, QStringLiteral("SELECT %1(%2, 'DY')").arg(toChar, d)).toString(), english);
            raw.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A database the engine opens by itself is a host connection too (the
    // open hook), so the after-connect statements of a module find the packages.
    void engineOpensHostConnections_data() { backends_data(); }
    void engineOpensHostConnections()
    {
        ZID_FETCH_BACKEND(backend);
        zdb::Session session(QStringLiteral("hostdb_engine"));
        zdb::Database database(QStringLiteral("Data_Base"), session);
        database.setDriverName(demo(backend).url());
        database.afterConnect = [&](zdb::Database&) {
            zdb::Query q(QStringLiteral("Data_Base"), session);
            q.setText(QStringLiteral("SELECT %1(:empresa)").arg(fn(backend, "varko", "pkg_varko_set_empresa")));
            q.paramByName(QStringLiteral("empresa")).setFloat(101);
            q.execSql();
        };
        zdb::Query q(QStringLiteral("data_base"), session);
        q.setText(QStringLiteral("select %1() EMPRESA from dual").arg(fn(backend, "varko", "pkg_varko_get_empresa")));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 101);
        q.close();
        database.close();
    }

    void serverClock_data() { backends_data(); }
    void serverClock()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const QString sql = backend == Backend::PostgreSQL
            ? QStringLiteral("SELECT to_char(varko.sysdate(), 'YYYY-MM-DD HH24:MI:SS')")
            : QStringLiteral("SELECT sysdate()");
        auto shift = [&](QSqlDatabase& on) {
            const QDateTime server =
                QDateTime::fromString(value(on, sql).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return QDateTime::currentDateTime().secsTo(server);
        };
        QVERIFY(qAbs(shift(db)) <= 2);
        demo(backend).setClockOffset(3 * 3600);
        const qint64 shifted = shift(db);
        demo(backend).setClockOffset(0);
        QVERIFY2(qAbs(shifted - 3 * 3600) <= 2, qPrintable(QString::number(shifted)));

        // A session's own shift wins over the database's and stays in that session.
        QSqlDatabase other = connect(backend);
        TestDatabase::setClockOffset(db, -3 * 3600);
        demo(backend).setClockOffset(600);
        const qint64 own = shift(db);
        const qint64 others = shift(other);
        demo(backend).setClockOffset(0);
        QVERIFY2(qAbs(own + 3 * 3600) <= 2, qPrintable(QString::number(own)));
        QVERIFY2(qAbs(others - 600) <= 2, qPrintable(QString::number(others)));
    }

    // Oracle's one-row table and session user, as the session queries read them.
    void dualAndUser_data() { backends_data(); }
    void dualAndUser()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const QString user =
            backend == Backend::PostgreSQL ? QStringLiteral("upper(session_user)") : QStringLiteral("user()");
        const auto row = rows(db, QStringLiteral("SELECT dummy, %1 \"USER\" FROM dual").arg(user));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0].toString(), QStringLiteral("X"));
        QCOMPARE(row[0][1].toString(),
                 backend == Backend::PostgreSQL ? QStringLiteral("POSTGRES") : QStringLiteral("VARKO"));
    }

    void role_data() { backends_data(); }
    void role()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const QString setRole = QStringLiteral("SELECT %1('VARKO_USER', '%2')").arg(fn(backend, "varko", "set_role"));
        const QString wrong = errorOf(db, setRole.arg(QStringLiteral("WRONG")));
        QVERIFY2(wrong.contains(QLatin1String("missing or invalid password for role 'VARKO_USER'")), qPrintable(wrong));
        QCOMPARE(errorOf(db, setRole.arg(TestDatabase::rolePassword())), QString());
        QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM varko_fis.empresa")).toInt(), 5);
        if (backend == Backend::PostgreSQL) {
            // The role holds the module's rights and no more: other sessions' rows stay out of reach.
            QCOMPARE(value(db, QStringLiteral("SELECT current_user")).toString(), QStringLiteral("varko_user"));
            const QString denied = errorOf(db, QStringLiteral("SELECT * FROM varko.varko_session_data"));
            QVERIFY2(denied.contains(QLatin1String("permission denied")), qPrintable(denied));
            rows(db,
                 QStringLiteral(
                     "INSERT INTO varko.varko_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)"));
            QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM varko.varko_session")).toInt(), 1);
            rows(db, QStringLiteral("DELETE FROM varko.varko_session"));
            QCOMPARE(errorOf(db,
                             QStringLiteral(
                                 "SELECT varko.sysdate(), varko.permissao_empresa(1), varko.pkg_varko_get_empresa(),"
                                 " varko.to_char(varko.sysdate(), 'DY')")),
                     QString());
            QCOMPARE(value(db, QStringLiteral("SELECT varko.pkg_erro_mensagem_erro(?)"), {denied}).toString(),
                     QStringLiteral(
                         "Você não tem permissão para executar esta operação. Procure o administrador do sistema."));
        }
    }

    void mensagemErro_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        const QString duplicate = QStringLiteral("Registro duplicado: já existe um registro com estes dados (%1).");
        const QString rights =
            QStringLiteral("Você não tem permissão para executar esta operação. Procure o administrador do sistema.");
        const QString lost =
            QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.");
        const struct {
            const char* tag;
            QString raw;
            QString expected;
        } cases[] = {
            {"ora unique",
             QStringLiteral("ORA-00001: unique constraint (VARKO_FIS.PK_EMPRESA) violated\nORA-06512: at line 1"),
             duplicate.arg(QStringLiteral("VARKO_FIS.PK_EMPRESA"))},
            {"ora parent",
             QStringLiteral("ORA-02291: integrity constraint (VARKO.FK_X) violated - parent key not found"),
             QStringLiteral("O registro faz referência a um cadastro que não existe (VARKO.FK_X).")},
            {"ora child", QStringLiteral("ORA-02292: integrity constraint (VARKO.FK_X) violated - child record found"),
             QStringLiteral(
                 "O registro não pode ser excluído nem alterado: há outros registros que dependem dele (VARKO.FK_X).")},
            {"ora not null",
             QStringLiteral("ORA-01400: cannot insert NULL into (\"VARKO_FIS\".\"EMPRESA\".\"RAZAO_SOCIAL\")"),
             QStringLiteral("Campo obrigatório não preenchido (\"VARKO_FIS\".\"EMPRESA\".\"RAZAO_SOCIAL\").")},
            {"ora check", QStringLiteral("ORA-02290: check constraint (VARKO.CK_VALOR) violated"),
             QStringLiteral("Valor não permitido (VARKO.CK_VALOR).")},
            {"ora rights", QStringLiteral("ORA-01031: insufficient privileges"), rights},
            {"ora lost", QStringLiteral("ORA-03113: end-of-file on communication channel"), lost},
            {"pg unique",
             QStringLiteral(
                 "ERROR:  duplicate key value violates unique constraint \"empresa_pkey\"\nDETAIL:  Key (codigo_empresa)=(1) already exists.\n(23505)"),
             duplicate.arg(QStringLiteral("empresa_pkey"))},
            {"pg lost",
             QStringLiteral(
                 "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally"),
             lost},
            {"sqlite unique", QStringLiteral("UNIQUE constraint failed: empresa.codigo_empresa"),
             duplicate.arg(QStringLiteral("empresa.codigo_empresa"))},
            {"host application error", QStringLiteral("ORA-20001: Saldo insuficiente para a baixa"),
             QStringLiteral("Saldo insuficiente para a baixa")},
            {"marker lower case", QStringLiteral("ORA-20999: ctb_online recusou"),
             QStringLiteral("ctb_online recusou")},
            {"unknown", QStringLiteral("Segmentation fault\nat 0x0"),
             QStringLiteral("Ocorreu um erro não previsto ao executar a operação: Segmentation fault")},
            {"empty", QStringLiteral(""), QStringLiteral("")},
        };
        for (Backend backend : {Backend::SQLite, Backend::PostgreSQL})
            for (const auto& c : cases)
                QTest::addRow("%s/%s", backend == Backend::SQLite ? "sqlite" : "postgresql", c.tag)
                    << backend << c.raw << c.expected;
    }
    void mensagemErro()
    {
        ZID_FETCH_BACKEND(backend);
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QSqlDatabase db = connect(backend);
        const QString sql = QStringLiteral("SELECT %1(?) mensagem").arg(fn(backend, "varko", "pkg_erro_mensagem_erro"));
        QCOMPARE(value(db, sql, {raw}).toString(), expected);
    }

    // The rules must match what each driver really says.
    void mensagemErroOfDriverTexts_data() { backends_data(); }
    void mensagemErroOfDriverTexts()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const QString translate = QStringLiteral("SELECT %1(?)").arg(fn(backend, "varko", "pkg_erro_mensagem_erro"));
        const QString duplicate =
            errorOf(db, QStringLiteral("INSERT INTO varko_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'X')"));
        const QString missing =
            errorOf(db, QStringLiteral("INSERT INTO varko_fis.empresa (codigo_empresa) VALUES (900)"));
        QVERIFY(!duplicate.isEmpty() && !missing.isEmpty());
        QVERIFY2(value(db, translate, {duplicate}).toString().startsWith(QLatin1String("Registro duplicado: ")),
                 qPrintable(duplicate));
        QVERIFY2(
            value(db, translate, {missing}).toString().startsWith(QStringLiteral("Campo obrigatório não preenchido (")),
            qPrintable(missing));
    }

    void inconsistencies_data() { backends_data(); }
    void inconsistencies()
    {
        ZID_FETCH_BACKEND(backend);
        const auto own = TestDatabase::create(backend, true);  // the test empties the pending rows
        QSqlDatabase db = own->open(QStringLiteral("hostdb_inconsistencies"));
        const QString count = QStringLiteral("SELECT count(*) FROM varko_fis.%1");
        QCOMPARE(value(db, count.arg(QLatin1String("inconsistencia_contabilizacao"))).toInt(), 0);
        rows(db,
             QStringLiteral("SELECT %1()")
                 .arg(fn(backend, "varko_fis", "pkg_inconsistencia_contabil_grava_inconsistencia")));
        const auto recorded =
            rows(db,
                 QStringLiteral("SELECT i.*, substr(i.descricao_erro, 1, 250) descricao"
                                " FROM varko_fis.inconsistencia_contabilizacao i ORDER BY i.data, i.especie"));
        QCOMPARE(recorded.size(), 3);
        QCOMPARE(recorded[0][3].toString(), QStringLiteral("ADIANTAMENTO"));
        QVERIFY(recorded[1][5].toString().size() > 250);
        QCOMPARE(recorded[1][6].toString().size(), 250);
        rows(db,
             QStringLiteral("SELECT %1()")
                 .arg(fn(backend, "varko_fis", "pkg_inconsistencia_contabil_zera_inconsistencia")));
        // The reset forgets what this session recorded; the pending ones stay.
        QCOMPARE(value(db, count.arg(QLatin1String("inconsistencia_pendente"))).toInt(), 3);
        QCOMPARE(value(db, count.arg(QLatin1String("inconsistencia_contabilizacao"))).toInt(), 0);
    }

    void numberMasks_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("company 1") << 1.0 << "09"
                                   << " 01";
        QTest::newRow("company 12") << 12.0 << "09"
                                    << " 12";
        QTest::newRow("three digits overflow") << 101.0 << "09"
                                               << "###";
        QTest::newRow("negative") << -5.0 << "999"
                                  << "  -5";
        QTest::newRow("groups") << 1234.5 << "9,999.99"
                                << " 1,234.50";
        QTest::newRow("no group before blanks") << 34.5 << "9,999.99"
                                                << "    34.50";
        QTest::newRow("fraction only") << 0.5 << "9.99"
                                       << "  .50";
        QTest::newRow("zero") << 0.0 << "09"
                              << " 00";
        QTest::newRow("fill mode") << 12.0 << "FM999"
                                   << "12";
        QTest::newRow("rounding") << 2.005 << "0.00"
                                  << " 2.01";
    }
    void numberMasks()
    {
        QFETCH(double, number);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(hostdb::formatNumber(number, mask), expected);
    }

    // The company list's code mask, through SQL on both backends.
    void companyCodeMask_data() { backends_data(); }
    void companyCodeMask()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const auto list =
            rows(db,
                 QStringLiteral("SELECT '(' || %1(codigo_empresa, '09') || ') ' || razao_social"
                                " FROM varko_fis.empresa WHERE codigo_empresa IN (1, 101) ORDER BY codigo_empresa")
                     .arg(fn(backend, "varko", "to_char")));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0][0].toString(), QStringLiteral("( 01) Frigorífico São Jorge Ltda"));
        QCOMPARE(list[1][0].toString(), QStringLiteral("(###) Frigorífico Araguaia - Unidade Goiânia"));
    }

    // The decimal arithmetic behind SQLite's report functions: exact sums and
    // products, quotients of 38 significant digits rounded half away from 0.
    void decimalArithmetic_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<char>("op");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a third") << QByteArray("1") << '/' << QByteArray("3")
                                 << QByteArray("0.33333333333333333333333333333333333333");
        QTest::newRow("two thirds round up")
            << QByteArray("2") << '/' << QByteArray("3") << QByteArray("0.66666666666666666666666666666666666667");
        QTest::newRow("negative") << QByteArray("-1") << '/' << QByteArray("3")
                                  << QByteArray("-0.33333333333333333333333333333333333333");
        QTest::newRow("small quotient") << QByteArray("0.001") << '/' << QByteArray("7")
                                        << QByteArray("0.00014285714285714285714285714285714285714");
        QTest::newRow("large quotient") << QByteArray("1e40") << '/' << QByteArray("3")
                                        << QByteArray("3333333333333333333333333333333333333300");
        QTest::newRow("finite quotient") << QByteArray("117") << '/' << QByteArray("125") << QByteArray("0.936");
        QTest::newRow("decimal divisor") << QByteArray("1") << '/' << QByteArray("0.08") << QByteArray("12.5");
        QTest::newRow("reals as written") << QByteArray("0.1") << '+' << QByteArray("0.2") << QByteArray("0.3");
        QTest::newRow("sign change") << QByteArray("1234.56") << '-' << QByteArray("1234.57") << QByteArray("-0.01");
        QTest::newRow("to zero") << QByteArray("-2.50") << '+' << QByteArray("2.5") << QByteArray("0");
        QTest::newRow("product") << QByteArray("-1.5") << '*' << QByteArray("2.25") << QByteArray("-3.375");
        QTest::newRow("long product stays exact")
            << QByteArray("1000.01") << '*' << QByteArray("99.999999999999999999999999999999999999")
            << QByteArray("100000.99999999999999999999999999999999899999");
    }
    void decimalArithmetic()
    {
        QFETCH(QByteArray, a);
        QFETCH(char, op);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, expected);
        const auto x = hostdb::Decimal::fromText(a);
        const auto y = hostdb::Decimal::fromText(b);
        QVERIFY(x && y);
        // Reals go in as the decimals they were written as.
        const hostdb::Decimal xr = hostdb::Decimal::fromDouble(a.toDouble());
        const hostdb::Decimal result = op == '+' ? xr + *y
            : op == '-'                          ? xr - *y
            : op == '*'                          ? *x * *y
                                                 : x->dividedBy(*y);
        QCOMPARE(result.toText(), expected);
    }

    void decimalEdges()
    {
        using hostdb::Decimal;
        QVERIFY(!Decimal::fromText("abc") && !Decimal::fromText("1.2.3") && !Decimal::fromText("") &&
                !Decimal::fromText("1e"));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Decimal(1).dividedBy(Decimal()));
        const Decimal third = Decimal(1).dividedBy(Decimal(3));
        QVERIFY(third + third + third < Decimal(1));
        QVERIFY(Decimal(-2) < Decimal(-1) && Decimal(-1) < Decimal() && *Decimal::fromText("0.5") > Decimal());
        QCOMPARE(*Decimal::fromText("100.00"), Decimal(100));
        QCOMPARE(Decimal::fromDouble(93.6).toDouble(), 93.6);
        QCOMPARE(Decimal(std::numeric_limits<qint64>::min()).toText(), QByteArray("-9223372036854775808"));
    }

    // The invoicing percentage of orders received from several properties, on
    // both backends: every split of an order into two properties whose shares
    // have a finite decimal form adds up to exactly 100 (binary reals miss
    // 274 of these 6344), and three thirds to just below 100, as the host's
    // NUMBER has it.
    void sharesOfAnOrder_data() { backends_data(); }
    void sharesOfAnOrder()
    {
        ZID_FETCH_BACKEND(backend);
        QSqlDatabase db = connect(backend);
        const bool pg = backend == Backend::PostgreSQL;
        const QString percentage = pg ? QStringLiteral("sum(varko.dividir(q, total) * 100)")
                                      : QStringLiteral("porcentagem_faturada(q, total)");
        // Orders of 2^i * 5^j head up to 1000: all their shares are finite decimals.
        QStringList totals;
        for (int two = 1; two <= 1000; two *= 2)
            for (int n = two; n <= 1000; n *= 5)
                if (n > 1)
                    totals << QStringLiteral("SELECT %1 x").arg(n);
        const QString splits =
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 999),"
                           " t(x) AS (%1) SELECT t.x total, n.x a FROM t JOIN n ON n.x < t.x")
                .arg(totals.join(QStringLiteral(" UNION ALL ")));
        const auto wrong = rows(db,
                                QStringLiteral("SELECT total, a, p FROM (SELECT total, a, %1 p FROM ("
                                               "SELECT total, a, a q FROM (%2) s UNION ALL"
                                               " SELECT total, a, total - a FROM (%2) s) shares"
                                               " GROUP BY total, a) x WHERE p <> %3 ORDER BY total, a")
                                    .arg(percentage, splits, pg ? QStringLiteral("100") : QStringLiteral("'100'")));
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(wrong.isEmpty() ? QString()
                                            : QStringLiteral("%1 of %2 head: %3")
                                                  .arg(wrong.first()[1].toString(), wrong.first()[0].toString(),
                                                       wrong.first()[2].toString())));
        QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM (%1) s").arg(splits)).toInt(), 6344);

        const QString thirds = value(db,
                                     QStringLiteral("SELECT cast(%1 as text) FROM (SELECT 10 q, 30 total UNION ALL"
                                                    " SELECT 10, 30 UNION ALL SELECT 10, 30) t")
                                         .arg(percentage))
                                   .toString();
        const auto p = hostdb::Decimal::fromText(thirds.toLatin1());
        QVERIFY2(p, qPrintable(thirds));
        QCOMPARE(*p, *hostdb::Decimal::fromText("99.999999999999999999999999999999999999"));

        // A share of an order without ordered head fails, as division by zero does.
        QVERIFY(errorOf(db, QStringLiteral("SELECT %1 FROM (SELECT 5 q, 0 total) t").arg(percentage))
                    .contains(QLatin1String("division by zero")));
    }

    // Stored date texts of every shape the host writes or accepts, through
    // the masks; a text that is no date is an error, never an empty text.
    void toCharOnSqlite()
    {
        ZID_REQUIRE_BACKEND(Backend::SQLite);
        QSqlDatabase db = connect(Backend::SQLite);
        const struct {
            const char* stored;
            const char* mask;
            const char* shown;  // nullptr: an error
        } cases[] = {
            {"2026-12-19 07:05:09", "DD/MM/YYYY HH24:MI:SS DY", "19/12/2026 07:05:09 SÁB"},
            {"2026-12-19", "DD/MM/YYYY HH24:MI:SS", "19/12/2026 00:00:00"},
            {" 2026-12-19 19:05:09.250 ", "dd-mon-rr hh:mi:ss pm", "19-DEZ-26 07:05:09 PM"},
            {"2026-12-19T00:30:00", "HH12 AM \"de\" YYYY", "12 AM de 2026"},
            {"2026-12-19 07:05", "HH24:MI:SS", "07:05:00"},
            {"2026-2-9", "DD", nullptr},
            {"2026-03-08 02:30:00", "YYYY-MM-DD HH24:MI", "2026-03-08 02:30"},
            {"2026-02-30", "DD", nullptr},
            {"2026-12-19 25:00:00", "DD", nullptr},
            {"19/12/2026", "DD", nullptr},
        };
        for (const auto& c : cases) {
            const QString sql = QStringLiteral("SELECT to_char('%1', '%2')")
                                    .arg(QLatin1String(c.stored), QString::fromUtf8(c.mask));
            const QString error = errorOf(db, sql);
            if (!c.shown) {
                QVERIFY2(error.contains(QLatin1String("not a date")), c.stored);
                continue;
            }
            QVERIFY2(error.isEmpty(), qPrintable(QLatin1String(c.stored) + u' ' + error));
            QCOMPARE(value(db, sql).toString(), QString::fromUtf8(c.shown));
        }
        QCOMPARE(value(db, QStringLiteral("SELECT to_char('2026-12-19 07:05:09')")).toString(),
                 QStringLiteral("19/12/2026"));
        QVERIFY(value(db, QStringLiteral("SELECT to_char(NULL, '09')")).isNull());

        // The same date asked again after the session's date settings change
        // follows the new settings.
        const QString name = QStringLiteral("hostdb_raw_%1").arg(++m_connection);
        {
            QSqlDatabase raw = zdb::openConnection(demo(Backend::SQLite).url(), name);
            const QString sql = QStringLiteral("SELECT to_char('2026-12-19'), to_char('2026-12-19', 'DY')");
            QCOMPARE(value(raw, sql).toString(), QStringLiteral("19-DEC-26"));
            value(raw, QStringLiteral("SELECT set_nls_parameters()"));
            QCOMPARE(value(raw, sql).toString(), QStringLiteral("19/12/2026"));
            QCOMPARE(value(raw, QStringLiteral("SELECT to_char('2026-12-19', 'DY')")).toString(),
                     QStringLiteral("SÁB"));
            raw.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QTEST_GUILESS_MAIN(TestHostDb)
#include "tst_hostdb.moc"
