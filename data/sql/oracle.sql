-- Statements of the data module, the session queries and the session handoff,
-- as a production host runs them.

-- statement: SetRole
SET ROLE VARKO_USER IDENTIFIED BY

-- statement: SetNlsParameters
BEGIN VARKO.SET_NLS_PARAMETERS; END;

-- statement: SetEmpresa
BEGIN VARKO.PKG_VARKO.SET_EMPRESA(:empresa); END;

-- statement: DataHoraServidor
SELECT SYSDATE "Data" FROM DUAL

-- statement: UsuarioBanco
select user "USER" from dual

-- statement: EmpresaAtual
select VARKO.PKG_VARKO.Get_Empresa EMPRESA from dual

-- statement: NomeEmpresa
select RAZAO_SOCIAL NOME from VARKO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa

-- statement: LogotipoEmpresa
SELECT LOGOTIPO FROM VARKO_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = VARKO.PKG_VARKO.GET_EMPRESA

-- statement: HostSessionParams
select * from varko.varko_session where name like '*BDE*%' order by n_value

-- statement: HostSessionParamsDelete
delete varko.varko_session where name like '*BDE*%'
