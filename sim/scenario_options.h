// The argument of a named scenario as options: "key=value,key=value,flag". Values may not
// hold commas; record texts come from files.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rukht::sim {

class ScenarioOptions {
  public:
    // False with *error naming the key that is not one of `known`.
    bool Parse(const std::string &argument, const std::vector<std::string> &known, std::string *error);
    bool Has(const std::string &key) const { return values_.count(key) != 0; }
    std::string Text(const std::string &key, const std::string &fallback = "") const;
    // A whole number; "all" gives -1. False with *error when the value is no number.
    bool Number(const std::string &key, long fallback, long *value, std::string *error) const;

  private:
    std::map<std::string, std::string> values_;
};

// The lines of a file, CR LF or LF removed. False with *error when it cannot be read.
bool ReadRecordFile(const std::string &path, std::vector<std::string> *lines, std::string *error);

}  // namespace rukht::sim
