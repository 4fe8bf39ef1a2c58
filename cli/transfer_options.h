// The options of rukht upload and rukht download: the port and its device, the line settings,
// the PC-side store with its options, an item order and the file, how the run is shown and
// how long it waits, turned into the records the exported transfer functions take.
#pragma once

#include <string>

#include "RukHTCom.h"

namespace rukht::cli {

enum class Direction { Upload, Download };

// Where the records are on the PC.
enum class Store { Csv, Menu, Workbook, Database, Program };

// Encoding of the PC-side text files (CSV and menus); the library's own is code page 932.
enum class Encoding { Cp932, Utf8 };

// How much of a run is shown on standard error.
enum class Verbosity { Quiet, Normal, Verbose };

struct TransferOptions {
    int port = 1;        // COM1..COM8
    std::string device;  // the device behind the port; empty: the default one
    ComSet comSet{};
    CsvSet csv{};
    XlsSet xls{};
    MdbSet mdb{};
    EditTbl order{};
    bool hasOrder = false;
    Store store = Store::Csv;
    std::string folder;  // code page 932, as the library takes it; absolute
    std::string file;    // code page 932; empty: named after the terminal's file
    std::string htName;
    int32_t httype = 0;      // terminal model of a program download (1, 2, 4); 0: by extension
    bool overwrite = false;  // upload: an existing file may be replaced
    bool append = false;     // upload: records go after those of an existing file
    Encoding encoding = Encoding::Cp932;
    Verbosity verbosity = Verbosity::Normal;
    int timeoutSeconds = 0;  // 0: wait for the terminal as long as it takes
    std::string logFile;     // the communication log of this run; empty: none
};

// The terminal model that takes the program: httype, or by the file's extension when it was not
// given (".HEX" is a RAV1000 program, anything else a Redez8000 .SYN file).
int32_t ProgramModel(const TransferOptions &options);

// What parsing the command line came to.
enum class Parsed { Run, Help, Bad };

// Parses the arguments after the command's name; for Bad, *error says why.
Parsed ParseTransferOptions(int argc, char **argv, Direction direction, TransferOptions *options, std::string *error);

// The full help of the command (in the user's language), and its one-line synopsis.
std::string TransferUsage(Direction direction);
const char *TransferSynopsis(Direction direction);

}  // namespace rukht::cli
