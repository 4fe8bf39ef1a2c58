// A throw-away PostgreSQL server for the benchmarks, the tests' own (tests/support/pg_server.sh,
// fsync off, a Unix socket only): started in a new state folder, its data sources put in use
// for this process's driver manager, stopped and removed when the object goes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#ifndef RUKHT_PG_SCRIPT
#error "RUKHT_PG_SCRIPT names tests/support/pg_server.sh"
#endif

class BenchServer {
  public:
    // False (with pg_server.sh's reasons on standard error) when it cannot start.
    bool Start(const std::string &folder) {
        state_ = folder + "/pg-state";
        if (std::system(("bash '" RUKHT_PG_SCRIPT "' start '" + state_ + "'").c_str()) != 0) return false;
        started_ = true;
        std::ifstream in(state_ + "/server");
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 9, "password=") == 0) password_ = line.substr(9);
        setenv("ODBCINI", (state_ + "/odbc.ini").c_str(), 1);
        return true;
    }
    void Stop() {
        if (started_) std::system(("bash '" RUKHT_PG_SCRIPT "' stop '" + state_ + "'").c_str());
        started_ = false;
    }
    ~BenchServer() { Stop(); }
    const std::string &state() const { return state_; }
    const std::string &password() const { return password_; }
    // The odbcinst.ini lines that register the PostgreSQL drivers.
    std::string DriverLines() const {
        std::ifstream in(state_ + "/odbcinst.ini");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string state_;
    std::string password_;
    bool started_ = false;
};
