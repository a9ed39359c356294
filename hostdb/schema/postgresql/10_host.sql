-- Host objects of the schemas varko and varko_fis that every module relies on,
-- and the six schemas themselves (later scripts only add tables).
-- A package becomes a set of SQL functions in the package's schema; PostgreSQL
-- names have two parts at most, so package and member are joined with "_":
--   SET ROLE VARKO_USER IDENTIFIED BY pw    -> SELECT varko.set_role('VARKO_USER', pw)
--   VARKO.SET_NLS_PARAMETERS                -> SELECT varko.set_nls_parameters()
--   VARKO.PKG_VARKO.SET_EMPRESA(n)          -> SELECT varko.pkg_varko_set_empresa(n)
--   VARKO.PKG_VARKO.GET_EMPRESA             -> varko.pkg_varko_get_empresa()
--   varko.permissao_empresa(n)              -> varko.permissao_empresa(n)
--   varko.pkg_erro.mensagem_erro(t)         -> varko.pkg_erro_mensagem_erro(t)
--   VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia
--                      -> SELECT varko_fis.pkg_inconsistencia_contabil_grava_inconsistencia()
--   VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia
--                      -> SELECT varko_fis.pkg_inconsistencia_contabil_zera_inconsistencia()
--   SYSDATE                                 -> varko.sysdate() (shifted: varko.set_clock_offset(s)
--                                              for the session, CLOCK_OFFSET_SECONDS for all)
--   USER                                    -> upper(session_user)
--   to_char(date [, fmt])                   -> varko.to_char(date [, fmt]) (session date format, DY names)
--   to_char(number, fmt)                    -> varko.to_char(number, fmt) (overflow as Oracle: all '#')
-- Session state (current company, date format and language) lives in
-- session-level settings "varko.*", so it is per connection. The session keeps
-- DateStyle ISO: client drivers parse dates in that form.

SET LOCAL client_min_messages = warning;

CREATE SCHEMA varko;
CREATE SCHEMA varko_pec;
CREATE SCHEMA varko_fin;
CREATE SCHEMA varko_mat;
CREATE SCHEMA varko_ven;
CREATE SCHEMA varko_fis;

-- The role is cluster-wide: it may exist already (another host database of
-- the same server, or one created at the same moment).
DO $$
BEGIN
    CREATE ROLE varko_user NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;
-- Membership lets the creating account enable the role; a superuser needs
-- none, and a concurrent creation may have granted it already.
DO $$
BEGIN
    EXECUTE format('GRANT varko_user TO %I', current_user);
EXCEPTION WHEN OTHERS THEN NULL;
END $$;

GRANT USAGE ON SCHEMA varko, varko_pec, varko_fin, varko_mat, varko_ven, varko_fis TO varko_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA varko, varko_pec, varko_fin, varko_mat, varko_ven, varko_fis
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO varko_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA varko, varko_pec, varko_fin, varko_mat, varko_ven, varko_fis
    GRANT USAGE, SELECT ON SEQUENCES TO varko_user;

-- Oracle's one-row table.
DO $$
BEGIN
    CREATE VIEW public.dual AS SELECT 'X'::varchar(1) AS dummy;
    GRANT SELECT ON public.dual TO PUBLIC;
EXCEPTION WHEN duplicate_table OR insufficient_privilege THEN NULL;
END $$;

-- Settings of this host database: the server clock shift in seconds (added
-- by varko.sysdate) and whatever else the host keeps per database.
CREATE TABLE varko.host_setting (
    name  varchar(60) PRIMARY KEY,
    value varchar(200)
);
INSERT INTO varko.host_setting (name, value) VALUES ('CLOCK_OFFSET_SECONDS', '0');
REVOKE INSERT, UPDATE, DELETE ON varko.host_setting FROM varko_user;

-- Salted SHA-256 of each role's password; readable only through
-- varko.check_role_password.
CREATE TABLE varko.role_password (
    role_name varchar(30) PRIMARY KEY,
    salt      varchar(64) NOT NULL,
    hash      varchar(64) NOT NULL
);
REVOKE ALL ON varko.role_password FROM varko_user;

-- Session rows: each connection sees, adds and deletes only its own rows.
CREATE TABLE varko.varko_session_data (
    id         bigserial PRIMARY KEY,
    session_id integer NOT NULL DEFAULT pg_backend_pid(),
    name       varchar(100) NOT NULL,
    c_value    varchar(4000),
    n_value    numeric
);
CREATE INDEX varko_session_data_session ON varko.varko_session_data (session_id, name);
REVOKE ALL ON varko.varko_session_data FROM varko_user;
CREATE VIEW varko.varko_session AS
    SELECT id, name, c_value, n_value FROM varko.varko_session_data
     WHERE session_id = pg_backend_pid()
    WITH LOCAL CHECK OPTION;

-- Which user sees which company (permissao_empresa).
CREATE TABLE varko.usuario_empresa (
    usuario        varchar(30) NOT NULL,
    codigo_empresa integer NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- Rules of pkg_erro_mensagem_erro, tried in order: the first pattern that
-- matches gives the text, "\1" standing for its first group. Filled by the
-- host when it creates the schema.
CREATE TABLE varko.mensagem_erro_regra (
    ordem    integer PRIMARY KEY,
    padrao   varchar(400) NOT NULL,
    mensagem varchar(400) NOT NULL
);

CREATE TABLE varko_fis.empresa (
    codigo_empresa integer PRIMARY KEY,
    razao_social   varchar(100) NOT NULL,
    nome_fantasia  varchar(60),
    cnpj           varchar(18),
    cidade         varchar(60),
    uf             char(2),
    logotipo       bytea
);

CREATE TABLE varko_fis.inconsistencia_contabilizacao (
    codigo_empresa integer NOT NULL,
    data           date NOT NULL,
    chave          integer,
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

-- Inconsistencies found by the online accounting check of the failed
-- operation; grava_inconsistencia records them, zera_inconsistencia clears them.
CREATE TABLE varko_fis.inconsistencia_pendente (
    codigo_empresa integer NOT NULL,
    data           date NOT NULL,
    chave          integer,
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro varchar(4000)
);

-- The server clock: the session's own shift when it set one
-- (varko.set_clock_offset), else the database's setting.
CREATE FUNCTION varko.sysdate() RETURNS timestamp LANGUAGE sql VOLATILE AS $$
    SELECT date_trunc('second', clock_timestamp())::timestamp
         + make_interval(secs => coalesce(nullif(current_setting('varko.clock_offset', true), '')::integer,
                                          (SELECT value::integer FROM varko.host_setting
                                            WHERE name = 'CLOCK_OFFSET_SECONDS'), 0))
$$;

-- Shifts the clock of this session only; NULL returns to the database's setting.
CREATE FUNCTION varko.set_clock_offset(p_segundos integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('varko.clock_offset', coalesce(p_segundos::text, ''), false);
END
$$;

CREATE FUNCTION varko.check_role_password(p_role text, p_password text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM varko.role_password
                    WHERE role_name = upper(p_role)
                      AND hash = encode(sha256(convert_to(salt || coalesce(p_password, ''), 'UTF8')), 'hex'))
$$;

CREATE FUNCTION varko.set_role(p_role text, p_password text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF NOT varko.check_role_password(p_role, p_password) THEN
        RAISE EXCEPTION 'missing or invalid password for role ''%''', upper(p_role)
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    PERFORM set_config('role', lower(p_role), false);
END
$$;

CREATE FUNCTION varko.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('varko.nls_date_format', 'DD/MM/YYYY', false);
    PERFORM set_config('varko.nls_date_language', 'BRAZILIAN PORTUGUESE', false);
END
$$;

-- Abbreviated day name in the session's date language.
CREATE FUNCTION varko.nls_dia_semana(p_data timestamp) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN current_setting('varko.nls_date_language', true) = 'BRAZILIAN PORTUGUESE'
                THEN (ARRAY['DOM', 'SEG', 'TER', 'QUA', 'QUI', 'SEX', 'SÁB'])[extract(dow FROM p_data)::integer + 1]
                ELSE pg_catalog.to_char(p_data, 'DY') END
$$;

CREATE FUNCTION varko.to_char(p_data timestamp, p_formato text) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT pg_catalog.to_char(p_data, replace(p_formato, 'DY', '"' || varko.nls_dia_semana(p_data) || '"'))
$$;

CREATE FUNCTION varko.to_char(p_data timestamp) RETURNS text LANGUAGE sql STABLE AS $$
    SELECT varko.to_char(p_data, coalesce(nullif(current_setting('varko.nls_date_format', true), ''), 'DD-MON-YY'))
$$;

-- Numbers as Oracle masks them: a value too wide for the mask fills the
-- whole width with '#' (PostgreSQL keeps the sign position blank).
CREATE FUNCTION varko.to_char(p_numero numeric, p_formato text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN strpos(t, '#') > 0 THEN repeat('#', length(t)) ELSE t END
      FROM pg_catalog.to_char(p_numero, p_formato) AS t
$$;

CREATE FUNCTION varko.pkg_varko_set_empresa(p_empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('varko.empresa', coalesce(p_empresa::text, ''), false);
END
$$;

CREATE FUNCTION varko.pkg_varko_get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('varko.empresa', true), '')::numeric
$$;

CREATE FUNCTION varko.permissao_empresa(p_empresa numeric) RETURNS integer LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM varko.usuario_empresa
                              WHERE usuario = upper(session_user) AND codigo_empresa = p_empresa)
                THEN 1 ELSE 0 END
$$;

CREATE FUNCTION varko.pkg_erro_mensagem_erro(p_mensagem text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
    r record;
    m text[];
BEGIN
    FOR r IN SELECT padrao, mensagem FROM varko.mensagem_erro_regra ORDER BY ordem LOOP
        m := regexp_match(p_mensagem, r.padrao);
        IF m IS NOT NULL THEN
            RETURN replace(r.mensagem, '\1', coalesce(m[1], ''));
        END IF;
    END LOOP;
    RETURN p_mensagem;
END
$$;

CREATE FUNCTION varko_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void LANGUAGE sql AS $$
    INSERT INTO varko_fis.inconsistencia_contabilizacao
          (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM varko_fis.inconsistencia_pendente
$$;

CREATE FUNCTION varko_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void LANGUAGE sql AS $$
    DELETE FROM varko_fis.inconsistencia_pendente
$$;
