-- statement: MensagemErro
select varko.pkg_erro.mensagem_erro(:1) mensagem from dual

-- statement: GravaInconsistencia
BEGIN  VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;

-- statement: ZeraInconsistencia
BEGIN  VARKO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE VARKO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;

-- statement: Q_Inconsistencia
select i.*,
       substr(i.descricao_erro, 1, 250) descricao
  from varko_fis.inconsistencia_contabilizacao i
order by i.data,
         i.especie
