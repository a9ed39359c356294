-- PostgreSQL texts of the statements whose Oracle text does not run there.
-- Packages are functions named package_member in the package's schema; an
-- anonymous block becomes a DO block.

-- statement: MensagemErro
select varko.pkg_erro_mensagem_erro(:1) mensagem from dual

-- statement: GravaInconsistencia
SELECT varko_fis.pkg_inconsistencia_contabil_grava_inconsistencia()

-- statement: ZeraInconsistencia
DO $$
BEGIN
  PERFORM varko_fis.pkg_inconsistencia_contabil_zera_inconsistencia();
  DELETE FROM varko_fis.inconsistencia_contabilizacao;
END
$$
