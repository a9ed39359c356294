-- SQLite texts of the statements whose Oracle text does not run there.
-- Packages are host functions named package_member, without schema. SQLite
-- has no anonymous blocks: a block is its statements, each ending with ";" at
-- the end of a line, run one after the other.

-- statement: MensagemErro
select pkg_erro_mensagem_erro(:1) mensagem

-- statement: GravaInconsistencia
SELECT pkg_inconsistencia_contabil_grava_inconsistencia()

-- statement: ZeraInconsistencia
SELECT pkg_inconsistencia_contabil_zera_inconsistencia();
DELETE FROM varko_fis.inconsistencia_contabilizacao;
