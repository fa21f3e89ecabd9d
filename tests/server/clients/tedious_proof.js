// The proof scenario through node's tedious driver (a TDS implementation of its own).
//
// usage: node tedious_proof.js PORT USER PASSWORD
// Prints one line per check and "OK" at the end; any failed check ends it with an error.
'use strict';
const fs = require('fs');
const path = require('path');
const assert = require('assert');
const { Connection, Request, TYPES, ISOLATION_LEVEL } = require(path.join(__dirname, 'node', 'node_modules', 'tedious'));

const [port, user, password] = [Number(process.argv[2]), process.argv[3], process.argv[4]];

function connect(options = {}) {
  const config = {
    server: '127.0.0.1',
    authentication: { type: 'default', options: { userName: user, password: options.password ?? password } },
    options: { port, encrypt: options.encrypt ?? false, trustServerCertificate: true, useUTC: false,
               connectTimeout: 20000, requestTimeout: 60000, cancelTimeout: 30000 },
  };
  return new Promise((resolve, reject) => {
    const c = new Connection(config);
    c.on('connect', (err) => (err ? reject(err) : resolve(c)));
    c.connect();
  });
}

// Runs a request; resolves with its result sets, messages, output values and return status.
function run(connection, sql, { rpc = false, params = [], outputs = [], batch = true, onRequest } = {}) {
  return new Promise((resolve, reject) => {
    const result = { sets: [], infos: [], outputs: {}, status: undefined, rows: 0 };
    const request = new Request(sql, (err) => (err ? reject(Object.assign(err, { result })) : resolve(result)));
    for (const [name, type, value, options] of params) request.addParameter(name, type, value, options);
    for (const [name, type] of outputs) request.addOutputParameter(name, type);
    request.on('columnMetadata', () => result.sets.push([]));
    request.on('row', (columns) => {
      result.rows++;
      const set = result.sets[result.sets.length - 1];
      if (set.length < 10) set.push(columns.map((c) => c.value));
    });
    request.on('returnValue', (name, value) => { result.outputs[name] = value; });
    request.on('doneProc', (rowCount, more, returnStatus) => { if (returnStatus !== undefined) result.status = returnStatus; });
    const infos = (m) => result.infos.push(m.message);
    connection.on('infoMessage', infos);
    request.on('requestCompleted', () => connection.removeListener('infoMessage', infos));
    if (onRequest) onRequest(request);
    if (rpc) connection.callProcedure(request);
    else if (batch) connection.execSqlBatch(request);
    else connection.execSql(request);
  });
}

// A prepared statement: sp_prepare, then sp_execute with each set of values, then sp_unprepare.
async function prepared(connection, sql, params, valueSets) {
  const request = await new Promise((resolve, reject) => {
    const r = new Request(sql, (err) => { if (err) reject(err); });
    for (const [name, type] of params) r.addParameter(name, type);
    r.once('prepared', () => resolve(r));
    connection.prepare(r);
  });
  const results = [];
  for (const values of valueSets) {
    results.push(await new Promise((resolve) => {
      const rows = [];
      const onRow = (columns) => rows.push(columns.map((c) => c.value));
      request.on('row', onRow);
      request.once('requestCompleted', () => { request.removeListener('row', onRow); resolve(rows); });
      connection.execute(request, values);
    }));
  }
  await new Promise((resolve) => { request.once('requestCompleted', resolve); connection.unprepare(request); });
  return [request.handle, results];
}

function transaction(connection, verb) {
  return new Promise((resolve, reject) => {
    const done = (err) => (err ? reject(err) : resolve());
    if (verb === 'begin') connection.beginTransaction(done, '', ISOLATION_LEVEL.READ_COMMITTED);
    else if (verb === 'commit') connection.commitTransaction(done);
    else connection.rollbackTransaction(done);
  });
}

function check(name, got, expected) {
  assert.deepStrictEqual(got, expected, name);
  console.log('ok', name);
}

async function main() {
  const conn = await connect();
  const setup = fs.readFileSync(path.join(__dirname, 'scenario.sql'), 'utf8');
  for (const batch of setup.split('\nGO\n')) if (batch.trim()) await run(conn, batch);

  // Every type, then a row of NULLs.
  const typy = await run(conn, 'SELECT * FROM Typy ORDER BY ID');
  const row = typy.sets[0][0];
  row[15] = row[15].length;
  const local = (y, mo, d, h = 0, mi = 0, s = 0, ms = 0) => new Date(y, mo - 1, d, h, mi, s, ms);
  check('types', row, [
    1, 255, -32768, '1234567890123', true, 1234567.123456, -1234567.89, 922337203685.4775, -214748.36, 3.25, 2.5,
    'ab   ', 'Žluťoučký kůň', 'ďá  ', 'Příliš žluťoučký kůň úpěl', 9000, 'ěščřžýáíé',
    Buffer.from([1, 2, 3, 4]), Buffer.from([0xde, 0xad, 0xbe, 0xef]), Buffer.from([0, 0xff]),
    local(2021, 12, 31, 8, 0, 0, 997), local(2021, 12, 31, 8, 1), local(2021, 12, 31, 8, 0, 0, 123),
    local(2021, 12, 31), local(1970, 1, 1, 12, 34, 56, 123), 'C0FFEE00-1234-5678-9ABC-DEF012345678']);
  check('nulls', typy.sets[0][1], [2, ...Array(25).fill(null)]);

  // Decimals beyond a double's 15 digits: tedious makes a number of the digits it gets (with its
  // own rounding: within a double's precision of them); as text they arrive exactly.
  const presne = await run(conn, 'SELECT d, m, CAST(d AS VARCHAR(50)) AS t FROM Presne ORDER BY ID');
  const near = (got, text) => Math.abs(got / Number(text) - 1) < 1e-15;
  check('exact decimals', presne.sets[0].map(([d, m, t]) => [near(d, t), m, t]), [
    [true, Number('922337203685477.5807'), '1234567890123456789012345678.0123456789'],
    [true, Number('-922337203685477.5808'), '-1234567890123456789012345678.0123456788']]);
  const limit = await run(conn, 'SELECT ID FROM Presne WHERE m = @m', {
    batch: false, params: [['m', TYPES.Money, -922337203685477.5808]],
  });
  check('money limit as parameter', limit.sets[0], [[2]]);

  // The same values back as typed parameters of an INSERT (RPC), then read again.
  const columns = ['ID', 'ti', 'si', 'bi', 'b', 'n', 'd', 'm', 'sm', 'f', 'r', 'c', 'vc', 'nc', 'nv', 'vm', 'nm',
                   'bn', 'vb', 'vbm', 'dt', 'sdt', 'd2', 'da', 't', 'g'];
  const types = [[TYPES.Int], [TYPES.TinyInt], [TYPES.SmallInt], [TYPES.BigInt], [TYPES.Bit],
                 [TYPES.Numeric, { precision: 19, scale: 6 }], [TYPES.Decimal, { precision: 9, scale: 2 }],
                 [TYPES.Money], [TYPES.SmallMoney], [TYPES.Float], [TYPES.Real], [TYPES.Char, { length: 5 }],
                 [TYPES.VarChar, { length: 20 }], [TYPES.NChar, { length: 4 }], [TYPES.NVarChar, { length: 30 }],
                 [TYPES.VarChar, { length: Infinity }], [TYPES.NVarChar, { length: Infinity }], [TYPES.Binary, { length: 4 }],
                 [TYPES.VarBinary, { length: 10 }], [TYPES.VarBinary, { length: Infinity }], [TYPES.DateTime],
                 [TYPES.SmallDateTime], [TYPES.DateTime2, { scale: 7 }], [TYPES.Date], [TYPES.Time, { scale: 7 }],
                 [TYPES.UniqueIdentifier]];
  const values = [...row];
  values[0] = 3;
  values[8] = -214748.25;  // tedious truncates value * 10000: -214748.36 would leave as -214748.3599
  values[15] = 'x'.repeat(9000);
  await run(conn, `INSERT INTO Typy VALUES(${columns.map((c) => '@' + c).join(', ')})`, {
    batch: false, params: columns.map((c, i) => [c, types[i][0], values[i], types[i][1]]),
  });
  const back = (await run(conn, 'SELECT * FROM Typy WHERE ID = 3')).sets[0][0];
  back[15] = back[15].length;
  check('types as parameters', back, [3, ...row.slice(1, 8), -214748.25, ...row.slice(9)]);
  await run(conn, 'DELETE FROM Typy WHERE ID = 3');

  // DATETIMEOFFSET: read as its instant; sent as a typed parameter (tedious sends it at +00:00),
  // equal to the same instant at another offset.
  const dto = await run(conn, "SELECT CAST('2021-12-31 08:00:00.1234567 +01:00' AS DATETIMEOFFSET) AS a, CAST(NULL AS DATETIMEOFFSET(3)) AS b");
  check('datetimeoffset', dto.sets[0][0], [new Date(Date.UTC(2021, 11, 31, 7, 0, 0, 123)), null]);
  const sent = await run(conn, "SELECT CONVERT(VARCHAR(40), @p, 121) AS t, DATEPART(tz, @p) AS tz, "
    + "CASE WHEN @p = CAST('2021-12-31 08:00:00.123 +01:00' AS DATETIMEOFFSET) THEN 1 ELSE 0 END AS same", {
    batch: false, params: [['p', TYPES.DateTimeOffset, new Date(Date.UTC(2021, 11, 31, 7, 0, 0, 123)), { scale: 3 }]],
  });
  check('datetimeoffset as parameter', sent.sets[0][0], ['2021-12-31 07:00:00.123 +00:00', 0, 1]);

  // Several result sets from one batch.
  const sets = await run(conn, "SELECT 1 AS Prvni SELECT N'dva' AS Druhy, 3 AS Treti");
  check('result sets', sets.sets, [[[1]], [['dva', 3]]]);

  // An error with its number, state and line; a PRINT.
  try {
    await run(conn, "SELECT 1\nRAISERROR(N'Chyba %d', 16, 3, 42)");
    assert.fail('error: no exception');
  } catch (e) {
    check('error', [e.number, e.state, e.lineNumber, e.class, e.message], [50000, 3, 2, 16, 'Chyba 42']);
  }
  check('print', (await run(conn, "PRINT N'Začátek směny'")).infos, ['Začátek směny']);

  // A procedure with an OUTPUT parameter and a return status.
  const proc = await run(conn, 'Zdvoj', { rpc: true, params: [['vstup', TYPES.Int, 21]], outputs: [['vystup', TYPES.Int]] });
  check('procedure', [proc.status, proc.outputs.vystup], [7, 42]);

  // A parameterised statement (sp_executesql with typed parameters).
  const param = await run(conn, 'SELECT @a + 1 AS a, @b AS b, @c AS c, @d AS d, @e AS e, @f AS f, @g AS g', {
    batch: false,
    params: [['a', TYPES.Int, 41], ['b', TYPES.NVarChar, 'kůň'], ['c', TYPES.DateTime, local(2021, 12, 31, 8)],
             ['d', TYPES.Decimal, 12.5, { precision: 9, scale: 2 }], ['e', TYPES.UniqueIdentifier, 'C0FFEE00-1234-5678-9ABC-DEF012345678'],
             ['f', TYPES.VarChar, 'Žluťoučký'], ['g', TYPES.VarBinary, Buffer.from([1, 2, 3])]],
  });
  check('parameters', param.sets, [[[42, 'kůň', local(2021, 12, 31, 8), 12.5, 'C0FFEE00-1234-5678-9ABC-DEF012345678',
                                     'Žluťoučký', Buffer.from([1, 2, 3])]]]);

  const [handle, executions] = await prepared(conn, 'SELECT @a + 1 AS a, @b AS b',
                                              [['a', TYPES.Int], ['b', TYPES.NVarChar]],
                                              [{ a: 41, b: 'kůň' }, { a: 1, b: 'úpěl' }]);
  check('prepared statement', [handle > 0, executions], [true, [[[42, 'kůň']], [[2, 'úpěl']]]]);

  // A transaction committed and one rolled back (transaction-manager requests), and one begun and
  // rolled back by batches: the driver follows them by their environment changes.
  let rollbacks = 0;
  conn.on('rollbackTransaction', () => rollbacks++);
  await transaction(conn, 'begin');
  await run(conn, "INSERT INTO Pohyby(Txt) VALUES(N'potvrzeno')");
  await transaction(conn, 'commit');
  await transaction(conn, 'begin');
  await run(conn, "INSERT INTO Pohyby(Txt) VALUES(N'odvoláno')", { batch: false });
  await transaction(conn, 'rollback');
  await run(conn, "BEGIN TRAN INSERT INTO Pohyby(Txt) VALUES(N'také ne')");
  const inside = conn.inTransaction;
  await run(conn, 'ROLLBACK');
  check('transactions', (await run(conn, 'SELECT Txt FROM Pohyby ORDER BY ID')).sets, [[['potvrzeno']]]);
  check('transaction changes', [inside, conn.inTransaction, rollbacks], [true, false, 2]);

  // 100,000 rows streamed.
  const many = await run(conn, 'SELECT a.N + 10 * b.N + 100 * c.N + 1000 * d.N + 10000 * e.N AS N ' +
                               'FROM Cislice a, Cislice b, Cislice c, Cislice d, Cislice e');
  check('100000 rows', many.rows, 100000);

  // A long batch cancelled (an attention); the connection goes on.
  const started = Date.now();
  try {
    await run(conn, 'DECLARE @i INT = 0 WHILE 1 = 1 SET @i = @i + 1', {
      onRequest: () => setTimeout(() => conn.cancel(), 300),
    });
    assert.fail('cancel: the endless batch ended');
  } catch (e) {
    check('cancel', [e.code, Date.now() - started < 30000], ['ECANCEL', true]);
  }
  check('after cancel', (await run(conn, 'SELECT 42')).sets, [[[42]]]);

  // A wrong password is refused.
  try {
    await connect({ password: password + 'x' });
    assert.fail('wrong password: connected');
  } catch (e) {
    check('wrong password', e.message, "Login failed for user 'proof'.");
  }

  // Encryption required, and given.
  const secure = await connect({ encrypt: true });
  check('encryption', (await run(secure, "SELECT N'šifrováno'")).sets, [[['šifrováno']]]);
  secure.close();
  conn.close();
  console.log('OK');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
