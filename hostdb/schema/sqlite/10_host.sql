-- Host objects of the schemas varko and varko_fis that every module relies on.
-- Each schema is a file attached under the schema's name, so names stay
-- schema-qualified. Packages live in the host as application-defined
-- functions (hostdb::installSqliteFunctions). SQLite functions have no schema,
-- so a packaged name loses its schema and joins package and member with "_":
--   SET ROLE VARKO_USER IDENTIFIED BY pw          -> set_role('VARKO_USER', pw)
--   VARKO.SET_NLS_PARAMETERS                      -> set_nls_parameters()
--   VARKO.PKG_VARKO.SET_EMPRESA(n)                -> pkg_varko_set_empresa(n)
--   VARKO.PKG_VARKO.GET_EMPRESA                   -> pkg_varko_get_empresa()
--   varko.permissao_empresa(n)                    -> permissao_empresa(n)
--   varko.pkg_erro.mensagem_erro(t)               -> pkg_erro_mensagem_erro(t)
--   VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia
--                                   -> pkg_inconsistencia_contabil_grava_inconsistencia()
--   VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia
--                                   -> pkg_inconsistencia_contabil_zera_inconsistencia()
--   SYSDATE, USER                                 -> sysdate(), user()
--   (the clock shift of one session: set_clock_offset(seconds); of all: CLOCK_OFFSET_SECONDS)
--   to_char(date [, fmt]) with the session's date format and day names (DY),
--   to_char(number, fmt) with Oracle's digit masks ('09', '999G990D00').
-- Functions return text dates as 'YYYY-MM-DD HH:MM:SS', the form dates are stored in.

-- Settings of this host database: the server clock shift (seconds added to
-- the clock by sysdate) and the user name of SQLite sessions (user()).
CREATE TABLE varko.host_setting (
    name  VARCHAR(60) PRIMARY KEY,
    value VARCHAR(200)
);
INSERT INTO varko.host_setting (name, value) VALUES ('CLOCK_OFFSET_SECONDS', '0');
INSERT INTO varko.host_setting (name, value) VALUES ('USER', 'VARKO');

-- Salted SHA-256 of each role's password (set_role checks it).
CREATE TABLE varko.role_password (
    role_name VARCHAR(30) PRIMARY KEY,
    salt      VARCHAR(64) NOT NULL,
    hash      VARCHAR(64) NOT NULL
);

-- Oracle's one-row table.
CREATE VIEW varko.dual AS SELECT 'X' AS dummy;

-- Session rows: each connection sees, adds and deletes only the rows of its
-- own session (varko_session_id() is a number the host draws per connection).
CREATE TABLE varko.varko_session_data (
    id         INTEGER PRIMARY KEY,
    session_id INTEGER NOT NULL,
    name       VARCHAR(100) NOT NULL,
    c_value    VARCHAR(4000),
    n_value    NUMERIC
);
CREATE INDEX varko.varko_session_data_session ON varko_session_data (session_id, name);
CREATE VIEW varko.varko_session AS
    SELECT id, name, c_value, n_value FROM varko_session_data WHERE session_id = varko_session_id();
CREATE TRIGGER varko.varko_session_insert INSTEAD OF INSERT ON varko_session
BEGIN
    INSERT INTO varko_session_data (session_id, name, c_value, n_value)
    VALUES (varko_session_id(), NEW.name, NEW.c_value, NEW.n_value);
END;
CREATE TRIGGER varko.varko_session_update INSTEAD OF UPDATE ON varko_session
BEGIN
    UPDATE varko_session_data SET name = NEW.name, c_value = NEW.c_value, n_value = NEW.n_value
     WHERE id = OLD.id AND session_id = varko_session_id();
END;
CREATE TRIGGER varko.varko_session_delete INSTEAD OF DELETE ON varko_session
BEGIN
    DELETE FROM varko_session_data WHERE id = OLD.id AND session_id = varko_session_id();
END;

-- Which user sees which company (permissao_empresa).
CREATE TABLE varko.usuario_empresa (
    usuario        VARCHAR(30) NOT NULL,
    codigo_empresa INTEGER NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- Rules of pkg_erro_mensagem_erro, tried in order: the first pattern that
-- matches gives the text, "\1" standing for its first group. Filled by the
-- host when it creates the schema.
CREATE TABLE varko.mensagem_erro_regra (
    ordem    INTEGER PRIMARY KEY,
    padrao   VARCHAR(400) NOT NULL,
    mensagem VARCHAR(400) NOT NULL
);

CREATE TABLE varko_fis.empresa (
    codigo_empresa INTEGER PRIMARY KEY,
    razao_social   VARCHAR(100) NOT NULL,
    nome_fantasia  VARCHAR(60),
    cnpj           VARCHAR(18),
    cidade         VARCHAR(60),
    uf             CHAR(2),
    logotipo       BLOB
);

CREATE TABLE varko_fis.inconsistencia_contabilizacao (
    codigo_empresa INTEGER NOT NULL,
    data           DATE NOT NULL,
    chave          INTEGER,
    especie        VARCHAR(60),
    documento      VARCHAR(60),
    descricao_erro VARCHAR(4000)
);

-- Inconsistencies found by the online accounting check of the failed
-- operation; grava_inconsistencia records them, zera_inconsistencia clears them.
CREATE TABLE varko_fis.inconsistencia_pendente (
    codigo_empresa INTEGER NOT NULL,
    data           DATE NOT NULL,
    chave          INTEGER,
    especie        VARCHAR(60),
    documento      VARCHAR(60),
    descricao_erro VARCHAR(4000)
);
