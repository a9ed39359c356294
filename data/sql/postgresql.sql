-- PostgreSQL texts of the statements whose Oracle text does not run there.
-- Packages are functions named package_member in the package's schema; the
-- role is enabled by a function that checks its password.

-- statement: SetRole
SELECT varko.set_role('VARKO_USER', :password)

-- statement: SetNlsParameters
SELECT varko.set_nls_parameters()

-- statement: SetEmpresa
SELECT varko.pkg_varko_set_empresa(:empresa)

-- statement: DataHoraServidor
SELECT varko.sysdate() "Data"

-- statement: UsuarioBanco
select upper(session_user) "USER"

-- statement: EmpresaAtual
select varko.pkg_varko_get_empresa() EMPRESA

-- statement: LogotipoEmpresa
SELECT LOGOTIPO FROM VARKO_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = varko.pkg_varko_get_empresa()

-- statement: HostSessionParamsDelete
delete from varko.varko_session where name like '*BDE*%'
