// Settings sub-records as the text and transfer tests need them.
#pragma once

#include <cstdint>
#include <vector>

#include "RukHTCom.h"

namespace rukht::testing {

inline CsvSet CsvSettings(int withtitle, int openmode, int textsep, int textquote) {
    CsvSet csv{};
    csv.withtitle = withtitle;
    csv.openmode = openmode;
    csv.textsep = textsep;
    csv.textquote = textquote;
    return csv;
}

// An item table (nametype 1) with the given output order.
inline EditTbl ItemOrder(const std::vector<int16_t> &order) {
    EditTbl table{};
    table.nametype = 1;
    for (size_t k = 0; k < order.size() && k < 30; ++k) table.out_itno[k] = order[k];
    return table;
}

}  // namespace rukht::testing
