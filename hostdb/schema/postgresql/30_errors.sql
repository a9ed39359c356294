-- Host objects behind the module's error dialog: the last rules of
-- pkg_erro.mensagem_erro, the accounting inconsistencies kept per session
-- (a global temporary table on the production server), and the online
-- accounting check that refuses a posting with the marker CTB_ONLINE.

-- Tried after the rules the host adds when it creates the schema (10 to 999):
-- an application error raised by the host's own code speaks for itself; any
-- other text gets a sentence with its first line.
INSERT INTO varko.mensagem_erro_regra (ordem, padrao, mensagem) VALUES
    (90000, 'ORA-20[0-9]{3}: ([^\r\n]+)', '\1'),
    (99999, '([^\r\n]+)', 'Ocorreu um erro não previsto ao executar a operação: \1');

-- Each session sees, records and deletes only its own inconsistencies, so the
-- module's "DELETE VARKO_FIS.INCONSISTENCIA_CONTABILIZACAO" never touches the
-- rows of another session.
ALTER TABLE varko_fis.inconsistencia_contabilizacao RENAME TO inconsistencia_contabilizacao_sessao;
ALTER TABLE varko_fis.inconsistencia_contabilizacao_sessao
    ADD COLUMN session_id integer NOT NULL DEFAULT pg_backend_pid();
CREATE INDEX inconsistencia_contabilizacao_sessao_id
    ON varko_fis.inconsistencia_contabilizacao_sessao (session_id);
REVOKE ALL ON varko_fis.inconsistencia_contabilizacao_sessao FROM varko_user;
CREATE VIEW varko_fis.inconsistencia_contabilizacao AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM varko_fis.inconsistencia_contabilizacao_sessao
     WHERE session_id = pg_backend_pid()
    WITH LOCAL CHECK OPTION;

-- Records the pending inconsistencies of the session's current company (of
-- every company when none is set), replacing what the session held.
CREATE OR REPLACE FUNCTION varko_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM varko_fis.inconsistencia_contabilizacao;
    INSERT INTO varko_fis.inconsistencia_contabilizacao
          (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM varko_fis.inconsistencia_pendente
     WHERE codigo_empresa = coalesce(varko.pkg_varko_get_empresa(), codigo_empresa);
END
$$;

-- Forgets what this session recorded; the pending inconsistencies stay until
-- the documents are put right.
CREATE OR REPLACE FUNCTION varko_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM varko_fis.inconsistencia_contabilizacao;
END
$$;

-- The online accounting check of a posting in a company.
CREATE FUNCTION varko_fis.pkg_inconsistencia_contabil_verifica(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    SELECT count(*) INTO n FROM varko_fis.inconsistencia_pendente WHERE codigo_empresa = p_empresa;
    IF n > 0 THEN
        RAISE EXCEPTION 'CTB_ONLINE - Contabilização online recusada: % inconsistência(s) na empresa %', n, p_empresa
            USING ERRCODE = 'P0001';
    END IF;
END
$$;
