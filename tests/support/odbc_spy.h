// An ODBC call table around the platform's that records what the store passes (queries, the
// connection string), balances allocations against releases, and makes a chosen execute fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rukht_test {

struct OdbcSpy {
    int calls = 0;            // every call of the table
    int handlesHeld = 0;      // allocated and not yet freed
    int connectionsOpen = 0;  // connected and not yet disconnected
    std::string connectionString;
    std::vector<std::string> queries;  // prepared and directly executed texts
    int executes = 0;
    int failExecuteAt = 0;    // 1-based; 0 for none
    int16_t failResult = -1;  // what that execute returns instead of running
    int fetches = 0;
    int failFetchAt = 0;  // 1-based (the row count query fetches first); 0 for none
    // Any call of the table by name ("allocEnvironment", "describeCol", ...): its
    // failCallAt-th call returns failCallResult without reaching the driver.
    std::string failCall;
    int failCallAt = 1;
    int16_t failCallResult = -1;
    int failCallCount = 0;
    // What identifierQuote reports instead of the driver's answer; empty for the driver's.
    std::string quote;
};

// Installs a fresh spy for the lifetime of the guard.
class SpyGuard {
  public:
    SpyGuard();
    ~SpyGuard();
    OdbcSpy &spy();
};

}  // namespace rukht_test
