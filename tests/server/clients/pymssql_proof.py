"""The proof scenario through Python's pymssql (FreeTDS DB-Library underneath).

usage: pymssql_proof.py PORT USER PASSWORD WORKDIR
Prints one line per check and "OK" at the end; any failed check ends it with an error.
"""
import datetime
import decimal
import os
import sys
import time
import uuid

import pymssql
from pymssql import _mssql

port, user, password, workdir = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
here = os.path.dirname(os.path.abspath(__file__))


def freetds_conf(encryption):
    path = os.path.join(workdir, "freetds-%s.conf" % encryption)
    with open(path, "w") as f:
        f.write("[global]\n\ttds version = 7.4\n\tencryption = %s\n" % encryption)
    os.environ["FREETDSCONF"] = path


def connect(**kw):
    args = dict(server="127.0.0.1", port=port, user=user, password=password, autocommit=True)
    args.update(kw)
    return pymssql.connect(**args)


def check(name, got, expected):
    if got != expected:
        raise SystemExit("%s: expected %r, got %r" % (name, expected, got))
    print("ok", name)


freetds_conf("off")
conn = connect()
cur = conn.cursor()
raw = conn._conn
with open(os.path.join(here, "scenario.sql"), encoding="utf-8") as f:
    for batch in f.read().split("\nGO\n"):
        if batch.strip():
            raw.execute_non_query(batch)

# Every type, then a row of NULLs.
cur.execute("SELECT * FROM Typy ORDER BY ID")
rows = cur.fetchall()
row = list(rows[0])
row[15] = len(row[15])  # vm: 9000 characters
check("types", row, [
    1, 255, -32768, 1234567890123, True, decimal.Decimal("1234567.123456"), decimal.Decimal("-1234567.89"),
    decimal.Decimal("922337203685.4775"), decimal.Decimal("-214748.3600"), 3.25, 2.5, "ab   ", "Žluťoučký kůň",
    "ďá  ", "Příliš žluťoučký kůň úpěl", 9000, "ěščřžýáíé", b"\x01\x02\x03\x04", b"\xde\xad\xbe\xef", b"\x00\xff",
    datetime.datetime(2021, 12, 31, 8, 0, 0, 997000), datetime.datetime(2021, 12, 31, 8, 1),
    datetime.datetime(2021, 12, 31, 8, 0, 0, 123000), datetime.date(2021, 12, 31), datetime.time(12, 34, 56, 123000),
    uuid.UUID("C0FFEE00-1234-5678-9ABC-DEF012345678")])
check("nulls", list(rows[1]), [2] + [None] * 25)

# Decimals and money beyond a double's 15 digits: every digit, read and compared.
cur.execute("SELECT d, m FROM Presne ORDER BY ID")
check("exact decimals", cur.fetchall(), [
    (decimal.Decimal("1234567890123456789012345678.0123456789"), decimal.Decimal("922337203685477.5807")),
    (decimal.Decimal("-1234567890123456789012345678.0123456788"), decimal.Decimal("-922337203685477.5808"))])
cur.execute("SELECT ID FROM Presne WHERE d = %s", (decimal.Decimal("-1234567890123456789012345678.0123456788"),))
check("exact decimal compared", cur.fetchall(), [(2,)])

# Several result sets from one batch.
cur.execute("SELECT 1 AS Prvni SELECT N'dva' AS Druhy, 3 AS Treti")
first = cur.fetchall()
cur.nextset()
check("result sets", (first, cur.fetchall()), ([(1,)], [("dva", 3)]))

# An error with its number, state and line; a PRINT.
try:
    raw.execute_non_query("SELECT 1\nRAISERROR(N'Chyba %d', 16, 3, 42)")
    raise SystemExit("error: no exception")
except _mssql.MSSQLDatabaseException as e:
    check("error", (e.number, e.state, e.line, e.severity), (50000, 3, 2, 16))
messages = []
raw.set_msghandler(lambda *m: messages.append(m))
raw.execute_non_query("PRINT N'Začátek směny'")
check("print", [m[5].decode("utf-8") for m in messages], ["Začátek směny"])

# A procedure with an OUTPUT parameter and a return status (RPC).
proc = raw.init_procedure("Zdvoj")
proc.bind(21, _mssql.SQLINT4, "@vstup")
proc.bind(None, _mssql.SQLINT4, "@vystup", output=True)
status = proc.execute()
check("procedure", (status, proc.parameters["@vystup"]), (7, 42))

# Parameterised statements: pymssql's own substitution and sp_executesql with typed parameters.
cur.execute("SELECT %s + 1, %s", (41, "žluťoučký"))
check("parameters (client)", cur.fetchall(), [(42, "žluťoučký")])
proc = raw.init_procedure("sp_executesql")
proc.bind("SELECT @a + 1 AS a, @b AS b, @c AS c", _mssql.SQLVARCHAR, "@stmt")
proc.bind("@a INT, @b NVARCHAR(20), @c DATETIME", _mssql.SQLVARCHAR, "@params")
proc.bind(41, _mssql.SQLINT4, "@a")
proc.bind("kůň", _mssql.SQLVARCHAR, "@b")
proc.bind(datetime.datetime(2021, 12, 31, 8, 0), _mssql.SQLDATETIME, "@c")
proc.execute()
check("parameters (sp_executesql)", [tuple(r[i] for i in range(3)) for r in raw],
      [(42, "kůň", datetime.datetime(2021, 12, 31, 8, 0))])

# A transaction committed and one rolled back.
tx = connect(autocommit=False)
txc = tx.cursor()
txc.execute("INSERT INTO Pohyby(Txt) VALUES(N'potvrzeno')")
tx.commit()
txc.execute("INSERT INTO Pohyby(Txt) VALUES(N'odvoláno')")
tx.rollback()
cur.execute("SELECT Txt FROM Pohyby ORDER BY ID")
check("transactions", cur.fetchall(), [("potvrzeno",)])
tx.close()

# 100,000 rows streamed.
cur.execute("SELECT a.N + 10 * b.N + 100 * c.N + 1000 * d.N + 10000 * e.N AS N "
            "FROM Cislice a, Cislice b, Cislice c, Cislice d, Cislice e")
count = total = 0
for (n,) in cur:
    count += 1
    total += n
check("100000 rows", (count, total), (100000, 4999950000))

# A long batch cancelled by the client's query timeout (an attention answered at once). pymssql
# gives up the connection after a timeout; the server goes on.
slow = connect(timeout=1)
slowc = slow.cursor()
started = time.time()
try:
    slowc.execute("DECLARE @i INT = 0 WHILE 1 = 1 SET @i = @i + 1")
    raise SystemExit("cancel: the endless batch ended")
except (pymssql.OperationalError, pymssql.InterfaceError):
    pass
check("cancel", time.time() - started < 30, True)
cur.execute("SELECT 42")
check("after cancel", cur.fetchall(), [(42,)])

# A wrong password is refused.
try:
    connect(password=password + "x")
    raise SystemExit("wrong password: connected")
except pymssql.OperationalError as e:
    check("wrong password", "18456" in str(e) or "Login failed" in str(e), True)

# Encryption required, and given.
freetds_conf("require")
secure = connect()
sc = secure.cursor()
sc.execute("SELECT N'šifrováno'")
check("encryption", sc.fetchall(), [("šifrováno",)])
secure.close()
conn.close()
print("OK")
