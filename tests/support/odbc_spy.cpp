// The recording ODBC table of the database store's tests.
#include "support/odbc_spy.h"

#include "platform/odbc_calls.h"

#include <cstdio>

namespace rukht_test {
namespace {

using rukht::OdbcHandle;
using rukht::PlatformOdbc;

// Shared by all the table's functions, which are plain functions with no object of their own to
// keep state in. Not locked, so the store has to make its calls from one thread at a time.
OdbcSpy g_spy;

// The platform's own table, not the installed one: that is the spy itself, and forwarding to it
// would recurse without end.
const rukht::OdbcCalls &Real() { return PlatformOdbc(); }

// True when this call of `name` is the one to fail.
bool Injected(const char *name) {
    if (g_spy.failCall != name) return false;
    // The count runs on past failCallAt, so just one call fails. With failCallAt = 2 the first
    // call of that name reaches the driver, the second fails and the third reaches it again.
    return ++g_spy.failCallCount == g_spy.failCallAt;
}

// A macro because it has to return from the function that uses it. It stands after the count of
// calls and before any recording, so an injected failure shows in calls but leaves no query,
// connection string or change in the balances.
#define FAIL_IF_CHOSEN(name) \
    if (Injected(name)) return g_spy.failCallResult

int16_t Counted(int16_t rc, int heldDelta) {
    // A failed allocation adds nothing and a failed release leaves the handle counted as held, so
    // handlesHeld is back at 0 only when each successful allocation had its successful release.
    if (rukht::OdbcSucceeded(rc)) g_spy.handlesHeld += heldDelta;
    return rc;
}

int16_t AllocEnvironment(OdbcHandle *env) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("allocEnvironment");
    return Counted(Real().allocEnvironment(env), 1);
}
int16_t SetOdbcVersion3(OdbcHandle env) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("setOdbcVersion3");
    return Real().setOdbcVersion3(env);
}
int16_t AllocConnection(OdbcHandle env, OdbcHandle *dbc) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("allocConnection");
    return Counted(Real().allocConnection(env, dbc), 1);
}
int16_t DriverConnect(OdbcHandle dbc, const char *text, bool noPrompt) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("driverConnect");
    // Kept before connecting, so a test can look at the string even when the driver refuses it.
    g_spy.connectionString = text;
    int16_t rc = Real().driverConnect(dbc, text, noPrompt);
    if (rukht::OdbcSucceeded(rc)) ++g_spy.connectionsOpen;
    return rc;
}
int16_t IdentifierQuote(OdbcHandle dbc, char *quote, int capacity) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("identifierQuote");
    int16_t rc = Real().identifierQuote(dbc, quote, capacity);
    // The driver is asked first and its result code is returned unchanged; only the text is
    // replaced, cut to the capacity if need be.
    if (!g_spy.quote.empty()) std::snprintf(quote, capacity, "%s", g_spy.quote.c_str());
    return rc;
}
int16_t DbmsName(OdbcHandle dbc, char *name, int capacity) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("dbmsName");
    return Real().dbmsName(dbc, name, capacity);
}
int16_t AllocStatement(OdbcHandle dbc, OdbcHandle *stmt) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("allocStatement");
    return Counted(Real().allocStatement(dbc, stmt), 1);
}
int16_t Prepare(OdbcHandle stmt, const char *query) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("prepare");
    // Recorded before the driver sees it, so a rejected query is in the list too. ExecDirect adds
    // to the same list, which therefore has the order of the calls.
    g_spy.queries.push_back(query);
    return Real().prepare(stmt, query);
}
int16_t ExecDirect(OdbcHandle stmt, const char *query) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("execDirect");
    g_spy.queries.push_back(query);
    return Real().execDirect(stmt, query);
}
int16_t NumResultCols(OdbcHandle stmt, int16_t *count) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("numResultCols");
    return Real().numResultCols(stmt, count);
}
int16_t DescribeCol(OdbcHandle stmt, int column, rukht::OdbcColumn *out) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("describeCol");
    return Real().describeCol(stmt, column, out);
}
int16_t BindTextParameter(OdbcHandle stmt, int number, int16_t type, uint32_t size, int16_t digits, char *value,
                          int capacity, int32_t *length) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("bindTextParameter");
    return Real().bindTextParameter(stmt, number, type, size, digits, value, capacity, length);
}
int16_t Execute(OdbcHandle stmt) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("execute");
    if (++g_spy.executes == g_spy.failExecuteAt) {
        // With success-with-info as the chosen result the statement does run, so its effect is
        // real and only the code returned differs. With any other result the driver is not
        // reached.
        if (g_spy.failResult == rukht::kOdbcSuccessWithInfo) Real().execute(stmt);
        return g_spy.failResult;
    }
    return Real().execute(stmt);
}
int16_t BindLongColumn(OdbcHandle stmt, int column, int32_t *value) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("bindLongColumn");
    return Real().bindLongColumn(stmt, column, value);
}
int16_t BindTextColumn(OdbcHandle stmt, int column, char *value, int capacity, int32_t *length) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("bindTextColumn");
    return Real().bindTextColumn(stmt, column, value, capacity, length);
}
int16_t Fetch(OdbcHandle stmt) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("fetch");
    // Counts the fetches of all statements together, so failFetchAt has to allow for those of
    // earlier queries.
    if (++g_spy.fetches == g_spy.failFetchAt) return rukht::kOdbcError;
    return Real().fetch(stmt);
}
int16_t Cancel(OdbcHandle stmt) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("cancel");
    return Real().cancel(stmt);
}
int16_t Error(OdbcHandle env, OdbcHandle dbc, OdbcHandle stmt, char *state, int32_t *native, char *message,
              int capacity, int16_t *length) {
    ++g_spy.calls;
    // Cannot be chosen to fail. After an injected failure it still asks the driver, which never
    // saw the failing call, so the message need not fit that failure.
    return Real().error(env, dbc, stmt, state, native, message, capacity, length);
}
int16_t FreeStatement(OdbcHandle stmt) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("freeStatement");
    return Counted(Real().freeStatement(stmt), -1);
}
int16_t Disconnect(OdbcHandle dbc) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("disconnect");
    int16_t rc = Real().disconnect(dbc);
    if (rukht::OdbcSucceeded(rc)) --g_spy.connectionsOpen;
    return rc;
}
int16_t FreeConnection(OdbcHandle dbc) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("freeConnection");
    return Counted(Real().freeConnection(dbc), -1);
}
int16_t FreeEnvironment(OdbcHandle env) {
    ++g_spy.calls;
    FAIL_IF_CHOSEN("freeEnvironment");
    return Counted(Real().freeEnvironment(env), -1);
}

// Filled by position, so the order must be that of the fields of OdbcCalls. Prepare and ExecDirect
// have the same signature: the compiler would not notice if they were swapped.
const rukht::OdbcCalls kSpyCalls = {
    AllocEnvironment, SetOdbcVersion3, AllocConnection, DriverConnect,   IdentifierQuote, DbmsName,
    AllocStatement,   Prepare,         ExecDirect,      NumResultCols,   DescribeCol,     BindTextParameter,
    Execute,          BindLongColumn,  BindTextColumn,  Fetch,           Cancel,          Error,
    FreeStatement,    Disconnect,      FreeConnection,  FreeEnvironment,
};

}  // namespace

SpyGuard::SpyGuard() {
    // Cleared before the table is installed, so the new guard's counts start from nothing. All
    // guards share this one state: a second guard alive at the same time would wipe the first
    // one's records.
    g_spy = OdbcSpy();
    rukht::SetOdbcCalls(&kSpyCalls);
}

SpyGuard::~SpyGuard() { rukht::SetOdbcCalls(nullptr); }

OdbcSpy &SpyGuard::spy() { return g_spy; }

}  // namespace rukht_test
