-- SQLite texts of the statements whose Oracle text does not run there. Host
-- functions have no schema: package and member are joined with "_". LIKE is
-- case-blind in SQLite and sorts NULL first, so the session rows are picked
-- by an exact prefix and NULL positions are put last.

-- statement: SetRole
SELECT set_role('VARKO_USER', :password)

-- statement: SetNlsParameters
SELECT set_nls_parameters()

-- statement: SetEmpresa
SELECT pkg_varko_set_empresa(:empresa)

-- statement: DataHoraServidor
SELECT sysdate() "Data"

-- statement: UsuarioBanco
select user() "USER"

-- statement: EmpresaAtual
select pkg_varko_get_empresa() EMPRESA

-- statement: LogotipoEmpresa
SELECT LOGOTIPO FROM VARKO_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = pkg_varko_get_empresa()

-- statement: HostSessionParams
select * from varko.varko_session where substr(name, 1, 5) = '*BDE*' order by n_value is null, n_value

-- statement: HostSessionParamsDelete
delete from varko.varko_session where substr(name, 1, 5) = '*BDE*'
