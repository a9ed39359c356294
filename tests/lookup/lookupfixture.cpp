#include "lookupfixture.h"

#include "hostsupport.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTimer>

#include <map>

const QString LookupFixture::kViewSql = QStringLiteral(
    "CREATE VIEW varko_ven.parte AS SELECT id_entidade, nome FROM varko_ven.entidade");

LookupFixture::LookupFixture(testdb::Backend backend)
    : m_db(testdb::TestDatabase::create(backend))
{
    hostdb::installOpenHook();
    m_database = std::make_unique<zdb::Database>(QStringLiteral("Data_Base"));
    m_database->setDriverName(m_db->url());
    const QStringList names{"SILVA JOSE", "D'AVILA MARIA", "Souza Silva", "João Pereira", "ANA"};
    for (int i = 0; i < names.size(); ++i) {
        zdb::Query q;
        q.setText(QStringLiteral("INSERT INTO varko_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES (:id, :nome, :doc)"));
        q.paramByName(QStringLiteral("id")).setInteger(i + 1);
        q.paramByName(QStringLiteral("nome")).setString(names[i]);
        q.paramByName(QStringLiteral("doc")).setString(QString::number(1000 + i));
        q.execSql();
    }
    exec(kViewSql);
}

LookupFixture::~LookupFixture() = default;

void LookupFixture::exec(const QString& sql)
{
    zdb::Query q;
    q.setText(sql);
    q.execSql();
}

namespace {
std::map<testdb::Backend, std::unique_ptr<LookupFixture>>& fixtures()
{
    static std::map<testdb::Backend, std::unique_ptr<LookupFixture>> all;
    return all;
}
} // namespace

LookupFixture& lookupFixture(testdb::Backend backend)
{
    auto& all = fixtures();
    // One "Data_Base" at a time: the other backend's goes first.
    for (auto it = all.begin(); it != all.end();)
        it = it->first == backend ? std::next(it) : all.erase(it);
    auto& f = all[backend];
    if (!f)
        f = std::make_unique<LookupFixture>(backend);
    return *f;
}

void dropLookupFixtures()
{
    fixtures().clear();
}

void whenShown(QDialog* dialog, std::function<void()> script)
{
    QTimer::singleShot(0, dialog, [dialog, script] {
        script();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

QStringList columnTexts(const QTableView* grid, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

LookupTestEnvironment::LookupTestEnvironment()
{
    auto scripted = std::make_unique<zui::ScriptedDialogs>();
    dialogs = scripted.get();
    zui::DialogService::install(std::move(scripted));
    app = std::make_unique<zapp::Application>();
    app->setOnException([this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
}

LookupTestEnvironment::~LookupTestEnvironment()
{
    dropLookupFixtures();
    app.reset();
    zui::DialogService::install(nullptr);
}
