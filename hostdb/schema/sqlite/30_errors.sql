-- Host objects behind the module's error dialog: the last rules of
-- pkg_erro_mensagem_erro, and the accounting inconsistencies kept per session
-- (a global temporary table on the production server). The procedures are
-- host functions (hostdb::installErrorSqliteFunctions):
--   VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia
--                                   -> pkg_inconsistencia_contabil_grava_inconsistencia()
--   VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia
--                                   -> pkg_inconsistencia_contabil_zera_inconsistencia()
--   the online accounting check     -> pkg_inconsistencia_contabil_verifica(empresa)

-- Tried after the rules the host adds when it creates the schema (10 to 999):
-- an application error raised by the host's own code speaks for itself; any
-- other text gets a sentence with its first line.
INSERT INTO varko.mensagem_erro_regra (ordem, padrao, mensagem) VALUES
    (90000, 'ORA-20[0-9]{3}: ([^\r\n]+)', '\1'),
    (99999, '([^\r\n]+)', 'Ocorreu um erro não previsto ao executar a operação: \1');

-- Each session sees, records and deletes only its own inconsistencies, so the
-- module's delete of the whole table never touches another session's rows.
DROP TABLE varko_fis.inconsistencia_contabilizacao;
CREATE TABLE varko_fis.inconsistencia_contabilizacao_sessao (
    session_id     INTEGER NOT NULL,
    codigo_empresa INTEGER NOT NULL,
    data           DATE NOT NULL,
    chave          INTEGER,
    especie        VARCHAR(60),
    documento      VARCHAR(60),
    descricao_erro VARCHAR(4000)
);
CREATE INDEX varko_fis.inconsistencia_contabilizacao_sessao_id ON inconsistencia_contabilizacao_sessao (session_id);
CREATE VIEW varko_fis.inconsistencia_contabilizacao AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM inconsistencia_contabilizacao_sessao WHERE session_id = varko_session_id();
CREATE TRIGGER varko_fis.inconsistencia_contabilizacao_insert INSTEAD OF INSERT ON inconsistencia_contabilizacao
BEGIN
    INSERT INTO inconsistencia_contabilizacao_sessao
          (session_id, codigo_empresa, data, chave, especie, documento, descricao_erro)
    VALUES (varko_session_id(), NEW.codigo_empresa, NEW.data, NEW.chave, NEW.especie, NEW.documento,
            NEW.descricao_erro);
END;
CREATE TRIGGER varko_fis.inconsistencia_contabilizacao_delete INSTEAD OF DELETE ON inconsistencia_contabilizacao
BEGIN
    DELETE FROM inconsistencia_contabilizacao_sessao
     WHERE session_id = varko_session_id()
       AND codigo_empresa IS OLD.codigo_empresa AND data IS OLD.data AND chave IS OLD.chave
       AND especie IS OLD.especie AND documento IS OLD.documento AND descricao_erro IS OLD.descricao_erro;
END;
