/*
 * RukHTCom: communication library for handheld data terminals on a serial line.
 *
 * The one public header: result codes, the settings record with its sub-records, and every
 * exported function. All texts across this interface are NUL-terminated byte strings in code
 * page 932 (Shift-JIS), file names included.
 *
 * One operation at a time. The status block, the checksum type of the line and the open store of
 * a transfer are one for the whole process. A transfer (any upload or download, the program
 * downloads, the configured run, a job and its check) started while another one runs in the
 * process returns HTE_FAIL at once and changes nothing: the status block keeps the running
 * transfer's message, counts, result and `running`, its line and files are not touched. A
 * transfer called by the thread that runs one (from its progress callback, or inside a
 * configured run) is part of that run and goes ahead (a job's check does not: it is refused). RukHTStatusGet and RukHTCancelCom may be called from any thread at any time. To
 * serve several terminals at once, run one process per port.
 *
 * Divisions: calling conventions; result codes; settings record; exported functions by family.
 *
 * ---- An upload, step by step -------------------------------------------------------------
 *
 *   rukht-sim --scenario upload          (prints a pseudo-terminal such as /dev/pts/7, then
 *                                          plays a terminal that sends three records)
 *
 *   #include <RukHTCom.h>                 cc host.c $(pkg-config --cflags --libs rukhtcom)
 *
 *   RukHTSetPortDevice(1, "/dev/pts/7");  COM1 is that device (Linux; default /dev/ttyS0)
 *   ComSet line = {1, 1, 1, 1, 1, 1};     COM1, 115200, cable, "VOL", checksum 1, frames
 *   CsvSet csv = {1, 0, 2, 0, 1, 0, 1, 0}; no title row, overwrite, comma, double quote
 *   int32_t r = RukHTUploadCsv("/tmp", NULL, &line, NULL, &csv);
 *   if (r != 0) fprintf(stderr, "%s\n", RukHTResultName(r));   e.g. "HTE_TIMEOUT"
 *   -> /tmp/DATA.CSV, named after the file the terminal announced
 *
 * A download is the same with RukHTDownloadCsv("MASTER", folder, "file.csv", ...), the
 * simulated terminal started with --scenario download. examples/ holds a complete C host and a
 * Python (ctypes) host.
 *
 * ---- Conventions of every function -------------------------------------------------------
 *
 * Texts. Messages quoted in this file are shown in UTF-8; the library passes them, and takes
 * every text and file name, in code page 932.
 *
 * Results. The transfers and the line operations return 0 for success, a receive result
 * HTR_* (positive) or an error HTE_* (negative); RukHTResultName() names any of them. A few
 * functions follow other conventions, said at each. Every transfer also leaves its last
 * status message (Japanese, code page 932), its result and its counters in the status block
 * (RukHTStatusGet). When a device or file could not be opened, RukHTLastOsError() tells the
 * operating system's reason.
 *
 * Sub-records. ComSet, EditTbl, CsvSet, XlsSet and MdbSet are the fields of ComSetting of the
 * same names, passed by address. A transfer refuses a missing or incomplete sub-record before
 * it opens the line: it returns HTE_FAIL with a message that names what is missing. A zeroed
 * (all 0) sub-record behaves so:
 *   ComSet   accepted: COM1, 115200, cable, "VOL", checksum type 1, numbered frames
 *   EditTbl  counts as no item table (nametype 0): items stored in the terminal's order
 *   CsvSet   refused: no separator (textsep), and for downloads no title choice (withtitle)
 *   XlsSet   refused: no workbook version (xls_type)
 *   MdbSet   refused: no database version (mdb_type), and no table name
 * A null ComSet is refused too; a null EditTbl means no item table.
 *
 * Port numbers. ComSet.port is a choice bit: 1 = COM1, 2 = COM2, 4 = COM3 ... 128 = COM8
 * (any other value means COM1). RukOpenCom and RukHTSetPortDevice take the plain number 1..8.
 *
 * Paths. A relative folder or file name is taken relative to the folder of the host's
 * executable, not to the current directory: pass absolute paths when they matter. A null
 * folder is the same as an empty one.
 *
 * Threads. The library runs each operation on the calling thread and creates no thread of its
 * own. Transfers are one at a time in the process, as said above (one started from another
 * thread while one runs returns HTE_FAIL). The line operations and the raw serial functions
 * take no such guard: keep them to one thread, and away from a running transfer.
 * RukHTCancelCom, RukHTStatusGet, RukHTDataLogStart and RukHTDataLogEnd may be called from
 * any thread, and RukHTCancelCom also from a signal handler. The progress callback is called
 * on the thread that runs the operation.
 *
 * Standard error. The library writes to standard error only where a Windows build would show
 * a message box: RukHTComSettingGet and RukHTComSettingPut when their file cannot be opened
 * (or, for RukHTComSettingGet, is far too large for a settings file),
 * written as "HT通信: <text>" in UTF-8. It writes nothing else there or to standard output.
 *
 * Windows: the functions use the standard calling convention (__stdcall) and are exported
 * from RukHTCom.dll at fixed ordinals (RukHTCom.def); the progress callback uses __cdecl.
 */
#ifndef RUKHTCOM_H
#define RUKHTCOM_H

#include <stdint.h>

/* ---- Version ------------------------------------------------------------------------------ */

/* The version of this header; RukHTVersion() gives the library's own as "MAJOR.MINOR.PATCH". A
   host built against this header runs with any library of the same major version. */
#define RUKHT_VERSION_MAJOR 1
#define RUKHT_VERSION_MINOR 0
#define RUKHT_VERSION_PATCH 0

/* ---- Calling conventions -------------------------------------------------------------- */

#if defined(_WIN32)
#define RUKHT_CALL __stdcall
#define RUKHT_CDECL __cdecl
#else
#define RUKHT_CALL
#define RUKHT_CDECL
#endif

#if defined(RUKHT_BUILDING_LIBRARY)
#if defined(_WIN32)
#define RUKHT_API __declspec(dllexport)
#else
#define RUKHT_API __attribute__((visibility("default")))
#endif
#else
#define RUKHT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ---------------------------------------------------------------------- */

/* Receive results: one bit each, so that a result can be tested against a mask. */
#define HTR_DATA 1
#define HTR_ACK 2
#define HTR_NAK 4
#define HTR_CAN 8
#define HTR_BEL 16
#define HTR_FUL 32
#define HTR_ENQ 64
#define HTR_END 128

/* Error codes: the top bit and one bit of their own; negative as signed 32-bit values. */
#define HTE_OPEN ((int32_t)0x80001000u)
#define HTE_TIMEOUT ((int32_t)0x80002000u)
#define HTE_CANCEL ((int32_t)0x80004000u)
#define HTE_FAIL ((int32_t)0x80008000u)
/* The line was lost: the terminal's side hung up or the port's device vanished (a cable
   pulled, an adapter unplugged). Waits end at once on it; nothing more is sent. */
#define HTE_LOST ((int32_t)0x80010000u)
#define HTE_FORMAT ((int32_t)0x80100000u)
#define HTE_CRC ((int32_t)0x80200000u)
#define HTE_PACKET ((int32_t)0x80400000u)
#define HTE_FILE ((int32_t)0x81000000u)
#define HTE_WRITE ((int32_t)0x82000000u)
#define HTE_READ ((int32_t)0x84000000u)

/* Result of the dialog and of a configured run that names no operation. */
#define RUKHT_DIALOG_CLOSED 2048

/* ---- Settings record -------------------------------------------------------------------- */

/* A choice field with every alternative still open; also "offer all" in a permission mask. */
#define ALL_CHOICES 0x7fffffff

/* Named values of the record's choices. Every choice is a plain 32-bit integer of one bit per
   alternative (so that a permission mask can offer several); these names are for reading the
   code, the record holds the numbers. */
/* clang-format off */
#define RUKHT_COM1 1 /* ComSet.port: COMn is bit n-1 (RUKHT_COM(n)) */
#define RUKHT_COM(n) (1 << ((n) - 1))
#define RUKHT_BAUD_115200 1 /* ComSet.baud */
#define RUKHT_BAUD_38400 2
#define RUKHT_MODE_DIRECT 1 /* ComSet.mode: an RS-232C cable */
#define RUKHT_MODE_RE705 2  /* the RE-705 infrared adapter */
#define RUKHT_START_VOL 1   /* ComSet.sendcod: the word that starts an upload */
#define RUKHT_START_ENQ 2
#define RUKHT_CHECKSUM_1 1  /* ComSet.crctype */
#define RUKHT_CHECKSUM_2 2
#define RUKHT_PROTOCOL_FRAMES 1 /* ComSet.protocol: numbered frames with checksums */
#define RUKHT_PROTOCOL_LINES 2  /* simple lines */
#define RUKHT_HT_REDEZ8000 1 /* ComSetting.httype */
#define RUKHT_HT_RAV1000 2
#define RUKHT_HT_VAZ2600 4
#define RUKHT_UPLOAD 1 /* ComSetting.direct */
#define RUKHT_DOWNLOAD 2
#define RUKHT_FILE_PROGRAM 1 /* ComSetting.filetype */
#define RUKHT_FILE_MENU 2
#define RUKHT_FILE_CSV 16
#define RUKHT_FILE_MDB 32 /* a database table */
#define RUKHT_FILE_XLS 64 /* a workbook */
#define RUKHT_NAME_IS_FILE 1   /* ComSetting.foldfile */
#define RUKHT_NAME_IS_FOLDER 2 /* the terminal's announced name is used inside it */
#define RUKHT_ITEMS_USED 1     /* ComSetting.itemedit: the item table reorders and names items */
#define RUKHT_ITEMS_UNUSED 2
#define RUKHT_AUTORUN_START 1 /* ComSetting.autorun bits */
#define RUKHT_AUTORUN_CLOSE 2
#define RUKHT_CSV_NO_TITLE 1 /* CsvSet.withtitle */
#define RUKHT_CSV_TITLE 2
#define RUKHT_CSV_APPEND 1 /* CsvSet.openmode */
#define RUKHT_CSV_OVERWRITE 2
#define RUKHT_SEP_COMMA 1 /* CsvSet.textsep */
#define RUKHT_SEP_TAB 2
#define RUKHT_SEP_SPACE 4
#define RUKHT_SEP_SEMICOLON 8
#define RUKHT_SEP_NONE 16 /* no conversion */
#define RUKHT_QUOTE_DOUBLE 1 /* CsvSet.textquote */
#define RUKHT_QUOTE_SINGLE 2
#define RUKHT_QUOTE_NONE 4
#define RUKHT_XLS_97 1 /* XlsSet.xls_type: Excel 97/2000 */
#define RUKHT_XLS_95 2
#define RUKHT_SHEET_ONE 1     /* XlsSet.spsheet */
#define RUKHT_SHEET_BY_ITEM 2 /* divided by one item */
#define RUKHT_SHEET_NUMBER 1  /* XlsSet.shselect: the item's value is the sheet's number */
#define RUKHT_SHEET_NAME 2    /* its name */
#define RUKHT_MDB_2000 1 /* MdbSet.mdb_type: Access 97/2000 */
#define RUKHT_MDB_97 2
#define RUKHT_NAMES_SHOWN 1   /* EditTbl.nametype: the names are shown only */
#define RUKHT_NAMES_MATCHED 2 /* matched against the columns of a table or sheet */
/* clang-format on */

/* Line settings; the same six fields also serve as permission masks (comset_perm). */
typedef struct ComSet {
    int32_t port;     /* bit 1..128: COM1..COM8 */
    int32_t baud;     /* 1: 115200, 2: 38400 */
    int32_t mode;     /* 1: direct RS-232C, 2: RE-705 infrared adapter */
    int32_t sendcod;  /* upload start word, 1: VOL, 2: ENQ */
    int32_t crctype;  /* checksum type 1 (standard) or 2 */
    int32_t protocol; /* upload procedure, 1: dedicated frames, 2: simple lines */
} ComSet;

/* Item table: names of the terminal record's items and the PC-side output order. */
/* clang-format off */
typedef struct EditTbl {
    int32_t nametype;      /* 1: names for display only, 2: names matched against columns */
    int32_t nametype_perm;
    char itname[30][32];   /* name of item k is itname[k-1] */
    int16_t out_itno[30];  /* item numbers 1..30, 9999 empty column, first 0 ends the list */
} EditTbl;

typedef struct CsvSet {
    int32_t withtitle;     /* 1: no title row, 2: title row; 0: the whole record counts as absent */
    int32_t withtitle_perm;
    int32_t openmode;      /* 1: append, 2: overwrite */
    int32_t openmode_perm;
    int32_t textsep;       /* 1 comma, 2 tab, 4 space, 8 semicolon, 16 no conversion */
    int32_t textsep_perm;
    int32_t textquote;     /* 1 double quote, 2 single quote, 4 labelled "none" */
    int32_t textquote_perm;
} CsvSet;

typedef struct XlsSet {
    int32_t xls_type;      /* 1: Excel 97/2000, 2: Excel 95 */
    int32_t xls_type_perm;
    int32_t tmplatename_edit;
    char tmplatename[512];
    int32_t spsheet;       /* 1: one sheet, 2: divided by one item */
    int32_t spsheet_perm;
    int32_t shselect;      /* 1: item value is the sheet number, 2: the sheet name */
    int32_t shselect_perm;
    int32_t shselectitem;  /* 1-based field that selects the sheet */
    int32_t titlerow;      /* 1-based row of the item names, 0 none */
    int32_t startrow;      /* 1-based first data row */
} XlsSet;

typedef struct MdbSet {
    int32_t mdb_type;      /* 1: Access 97/2000, 2: Access 97 */
    int32_t mdb_type_perm;
    int32_t tablename_edit;
    char tablename[32];
    char uid[64];
    char pwd[64];
    char dsn[64];          /* ODBC data source of a server; empty: the database file */
} MdbSet;

/* One transfer job, complete. 2512 bytes, no gaps. */
typedef struct ComSetting {
    int32_t httype;        /* 1 Redez8000, 2 RAV1000, 4 VAZ2600 */
    int32_t httype_perm;
    ComSet comset;
    ComSet comset_perm;
    int32_t direct;        /* 1 upload, 2 download */
    int32_t direct_perm;
    int32_t filetype;      /* 1 program, 2 menu, 16 text/CSV, 32 Access, 64 Excel */
    int32_t filetype_perm;
    int32_t ht_fname_edit;
    char ht_fname[32];
    int32_t filename_edit;
    int32_t foldfile;      /* 1 filename is a file, 2 a folder */
    int32_t foldfile_perm;
    int32_t fileext_perm;
    char filename[512];
    int32_t dataitem_edit;
    int32_t itemedit;      /* 1 the item table is used, 2 not */
    int32_t itemedit_perm;
    int32_t selcnt_edit;
    int32_t selcnt;        /* items per terminal record, 1..30 */
    EditTbl edittbl;
    CsvSet csv;
    XlsSet xls;
    MdbSet mdb;
    int32_t setting;       /* bit 1: "write settings" offered, bit 2: "load settings" offered */
    int32_t autorun;       /* bit 1: start at once, bit 2: close after a normal end */
} ComSetting;
/* clang-format on */

/* Progress callback, called with the C calling convention on every status message, on the
   thread that runs the operation. `message` is the library's own buffer, valid during the call
   only; `result`, `count` and `total` are the status block's fields at that moment (`total` -1
   when no total is known). It must return quickly; a transfer it starts would run inside the
   current one, on its status block and line state: leave that to the host's own code after
   the call. */
typedef void(RUKHT_CDECL *ProgressCallback)(const char *message, int32_t result, int32_t count,
                                            int32_t total);

/* A serial port handle; null (or all bits set) means no port. */
typedef void *RukPortHandle;

/* ---- Library ---------------------------------------------------------------------------- */

/* The library's version, "MAJOR.MINOR.PATCH" (for example "1.0.0"); a static text. */
RUKHT_API const char *RUKHT_CALL RukHTVersion(void);

/* The name of a result code: "HTE_TIMEOUT" for HTE_TIMEOUT, "HTR_FUL" for HTR_FUL, "0" for 0,
   "RUKHT_DIALOG_CLOSED" for 2048; "unknown result" for any other value. Never null; a static
   text. */
RUKHT_API const char *RUKHT_CALL RukHTResultName(int32_t result);

/* The operating system's reason for the library's last failed opening of a serial device or
   a file (program, text, menu or log file): returns the system's error code (errno on Linux,
   GetLastError on Windows), 0 when no opening failed since the current or last transfer
   started. `text` (may be null) receives "PATH: REASON" (for example "/dev/ttyUSB0: Device or
   resource busy"), code page 932, cut at a whole character to `size` bytes with its NUL. The
   status messages stay as they are; this is what a host adds to them. Any thread. */
RUKHT_API int32_t RUKHT_CALL RukHTLastOsError(char *text, int32_t size);

/* ---- Serial port: raw access ------------------------------------------------------------ */
/* For hosts that run their own exchanges. None of these posts a status message. */

/* Opens COM`port` (1..8) at `baud` (19200, 38400, 57600 or 115200; any other value gives
   9600), 8 data bits, no parity, one stop bit, DTR and RTS on. `mode` 1 sets up an RE-705
   infrared adapter in front of the terminal first; any other value is a direct cable.
   Returns the handle, or null when the port number is outside 1..8, the device cannot be
   opened (missing, or in use) or cannot be set up. The host closes it with RukCloseCom. */
RUKHT_API RukPortHandle RUKHT_CALL RukOpenCom(int16_t port, int32_t baud, int16_t mode);

/* Discards unread input and closes the port. Nonzero when closed; 0 for no port (null) or a
   failed close. */
RUKHT_API int32_t RUKHT_CALL RukCloseCom(RukPortHandle port);

/* Writes `text` without its NUL, at least 2 ms after the last byte the line carried (received
   or sent; sent bytes count until the wire has carried them at the line rate, 10 bits a byte),
   at once when the line has been quiet that long. Nonzero when written, 0 otherwise (also for
   no port). */
RUKHT_API int32_t RUKHT_CALL RukWriteCom(RukPortHandle port, const char *text);

/* Writes exactly `length` (0..32767) bytes of `data`, with the same gap. As RukWriteCom. */
RUKHT_API int32_t RUKHT_CALL RukWriteComEx(RukPortHandle port, const void *data, int16_t length);

/* Reads one line ending in `terminator` (13 for CR), waiting at most 500 ms. `out` must hold
   256 bytes: at most 255 characters are kept (the terminator among them), further bytes are
   read and dropped. Returns the number of characters stored; -1 on time-out (out is then
   empty, whatever had come); -2 when the line is gone (every read failed until the limit: the
   other side hung up or the device vanished); -9 for no port. out is emptied first in every
   case. */
RUKHT_API int32_t RUKHT_CALL RukReadCom(RukPortHandle port, char *out, int16_t terminator);

/* Reads and discards whatever has arrived. Always 0. */
RUKHT_API int32_t RUKHT_CALL RukClearCom(RukPortHandle port);

/* The device behind COM`port` (1..8, the plain number, not ComSet's choice bit), for every
   later opening of that port. `path` is kept by copy; null or empty restores the default:
   /dev/ttyS<port-1> on Linux, the port COM<port> itself on Windows (where another port or a
   device path may be named). Returns nonzero on success; 0 for a port outside 1..8 or a path
   of 1024 bytes or more. */
RUKHT_API int32_t RUKHT_CALL RukHTSetPortDevice(int32_t port, const char *path);

/* ---- Status ----------------------------------------------------------------------------- */

/* Copies the status block: `message` (must hold 1024 bytes) the last status message;
   `result` the current result code; `count` the records (program downloads: bytes) done;
   `total` the number announced, -1 for none. Any pointer may be null to skip that item.
   Returns 1 while an operation runs, 0 otherwise. Changes nothing; may be called from any
   thread while an operation runs. */
RUKHT_API int32_t RUKHT_CALL RukHTStatusGet(char *message, int32_t *result, int32_t *count,
                                            int32_t *total);

/* Asks the running operation to stop: it notices at its next wait (within about 500 ms) and
   ends with HTE_CANCEL; an upload then sends "CAN" to the terminal and keeps what it stored.
   One atomic store: safe from any thread and from a signal handler. Without a running
   operation it does nothing lasting (the next RukHTPortOpen or transfer re-arms). */
RUKHT_API void RUKHT_CALL RukHTCancelCom(void);

/* Installs `callback` for every status message of the host's own later calls; null removes
   it. The callback stays until it is replaced. The interactive run of a settings record
   installs its own callback for its call and puts back the one installed before. */
RUKHT_API void RUKHT_CALL RukHTSetProgressCallback(ProgressCallback callback);

/* ---- Line protocol ---------------------------------------------------------------------- */
/* A raw line is text + CR; a data frame is "^" command text "*" checksum CR. Handshake words
   ("ACK", "NAK", "CAN", "BEL", "FUL", "ENQ", "END") arrive as the results HTR_*. Every
   `dest` or receive buffer must hold 256 bytes. `tries` counts reads of up to 500 ms each.
   A `mask` ends a wait as soon as a result shares a bit with it. */

/* Opens the line: `*port` receives the handle (null on failure). The arguments are ComSet
   values: portChoice a choice bit (1 = COM1 ... 128 = COM8, anything else COM1), baudChoice 2
   for 38400 (else 115200), modeChoice 2 for the RE-705 adapter (else cable), checksumChoice 2
   for checksum type 2 (else 1; kept for every frame until the next open). Arms the waits:
   running 1, result 0, count 0, total -1. Returns 0, or HTE_OPEN after posting
   "COM<n> : <rate> / <mode> オープンエラー". `port` must not be null. */
RUKHT_API int32_t RUKHT_CALL RukHTPortOpen(RukPortHandle *port, int32_t portChoice,
                                           int32_t baudChoice, int32_t modeChoice,
                                           int32_t checksumChoice);

/* Discards unread input and closes the line. Returns RukCloseCom's result. */
RUKHT_API int32_t RUKHT_CALL RukHTPortClose(RukPortHandle port);

/* Discards unread input. Always 0. */
RUKHT_API int32_t RUKHT_CALL RukHTPortClear(RukPortHandle port);

/* Sends `text` (at most 258 bytes) + CR. Nonzero when written, 0 otherwise. */
RUKHT_API int32_t RUKHT_CALL RukHTPutRawData(RukPortHandle port, const char *text);

/* One read of up to 500 ms into `buffer` (256 bytes), the CR removed. Returns 0 with a line,
   HTE_TIMEOUT without one, HTE_LOST when the line is gone, HTE_FAIL for no port. */
RUKHT_API int32_t RUKHT_CALL RukHTGetRawData(RukPortHandle port, char *buffer);

/* Sends `text` (at most 261 bytes) as a data frame with the command character `command` (low
   byte). Nonzero when written, 0 otherwise. */
RUKHT_API int32_t RUKHT_CALL RukHTPutTextData(RukPortHandle port, const char *text,
                                              int32_t command);

/* Receives one line in up to `tries` reads and classifies it: a handshake word gives its
   HTR_* result; otherwise, with `command` 0 the whole line is delivered into `dest` (HTR_DATA),
   with a command character the frame is checked (HTE_FORMAT, HTE_CRC) and its text delivered.
   A line with a null `dest` gives HTE_FORMAT. Also HTE_TIMEOUT, HTE_CANCEL, HTE_FAIL, and
   HTE_LOST at once when the line is gone (no further tries). */
RUKHT_API int32_t RUKHT_CALL RukHTGetTextData(RukPortHandle port, char *dest, int32_t command,
                                              int16_t tries);

/* Clears input, sends `text` as a raw line and receives as RukHTGetTextData (`command`,
   `dest`, `tries`); sends again until the result shares a bit with `mask`, `repeats`
   sendings were made (0: no limit), a cancel or a lost line (HTE_LOST; HTE_FAIL for no port
   ends it too). Returns the last receive result; posts "ユーザーによる中断" on a cancel. */
RUKHT_API int32_t RUKHT_CALL RukHTPutRawData_Wait(RukPortHandle port, const char *text,
                                                  int32_t command, char *dest, int16_t tries,
                                                  int16_t repeats, int32_t mask);

/* As RukHTPutRawData_Wait with `text` sent as a frame with command `command`; the answer is
   expected with the same command character. */
RUKHT_API int32_t RUKHT_CALL RukHTPutTextData_Wait(RukPortHandle port, const char *text,
                                                   int32_t command, char *dest, int16_t tries,
                                                   int16_t repeats, int32_t mask);

/* Receives as RukHTGetTextData; while the result shares no bit with `mask`, sends "NAK" and
   receives again: at most `retries` receives (0: no limit, and no "NAK"); HTE_LOST and
   HTE_FAIL end it at once. Returns the last receive result. */
RUKHT_API int32_t RUKHT_CALL RukHTGetTextData_Retry(RukPortHandle port, char *dest, int32_t command,
                                                    int16_t tries, int16_t retries, int32_t mask);

/* ---- Communication log ------------------------------------------------------------------ */

/* Opens the communication log at `path` (appending; null or empty: "RukHTLog.txt" in the
   folder of the host's executable), closing one that is open. Every transfer then adds a
   line per record it sends or receives. Returns nonzero when open, 0 when the file cannot
   be opened (transfers then run without a log; nothing is posted). Best called between
   operations; a call from another thread while a transfer writes to the log waits for the
   line being written, so every line is whole in the log that was open when it began. */
RUKHT_API int32_t RUKHT_CALL RukHTDataLogStart(const char *path);

/* Closes the log. 0 when none was open or it closed cleanly; nonzero when closing failed.
   May be called from any thread, as RukHTDataLogStart. */
RUKHT_API int32_t RUKHT_CALL RukHTDataLogEnd(void);

/* ---- Upload (terminal to PC) ------------------------------------------------------------ */
/* Sends "VOL" (comset.sendcod 2: "ENQ") until the terminal announces its file, then stores
   every record before it acknowledges it, until "END". `folder` may be null or empty; a null
   or empty `fileName` names the file after the terminal's announced file (with ".CSV",
   ".XLS" or the database extension), a given one is used as it stands (it may hold a folder
   of its own). Waits for the terminal without a limit; RukHTCancelCom ends the wait.
   Results: 0 when the terminal ended normally; HTE_FAIL (a sub-record refused, nothing sent;
   or an unexpected answer), HTE_OPEN (the line), HTE_CANCEL, HTE_TIMEOUT (no record within
   about 100 s), HTE_FORMAT/HTE_CRC/HTE_PACKET (damaged frames after all retries), HTE_FILE
   (the store cannot be opened), HTE_WRITE (a record cannot be stored), HTE_LOST (the line
   was lost: "通信回線が切断されました", within about a second, nothing more sent). Records
   stored before a failure stay stored; the status block's count tells how many. */

/* csv.openmode 1 appends, 2 overwrites. csv.withtitle 0 makes the CsvSet count as absent:
   the file is overwritten with the records as received.
   An overwrite replaces the file only when the upload ends well (result 0). Until then the
   records go into a new file beside it, named with ".partial" before the extension
   ("STOCK.CSV": "STOCK.partial.CSV"; "-2", "-3" ... follow ".partial" when that name is
   taken, so that an earlier upload's records are never written over), each one before its
   acknowledgement. An upload that does not end well leaves the old file as it was and keeps
   that file, whose name the last status message gives ("... : 受信済みのレコードは <file>
   に保存されています"); one that stored no record leaves none. A process that is killed
   leaves it, too. A device or pipe is written as it stands, and so is a file whose folder
   takes no new file. */
RUKHT_API int32_t RUKHT_CALL RukHTUploadCsv(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const CsvSet *csvSet);
/* Refused: xls_type, spsheet not set; with spsheet 2, shselect or shselectitem not set; a
   nametype-2 EditTbl with titlerow below 1; startrow below 1. xls.tmplatename names a
   template (relative to `folder`). Needs the workbook library beside this one. */
RUKHT_API int32_t RUKHT_CALL RukHTUploadXls(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const XlsSet *xlsSet);
/* One table (mdb.tablename, which must exist) of a database file, through ODBC with the
   driver registered as "Microsoft Access Driver (*.mdb)"; or, when mdb.dsn names an ODBC data
   source (odbc.ini; a database server), of that data source, and then the file name and
   folder are not used. Refused: mdb_type not set, an empty table name. mdb.uid and mdb.pwd
   may be empty (a data source then uses its own). */
RUKHT_API int32_t RUKHT_CALL RukHTUploadMdb(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const MdbSet *mdbSet);

/* ---- Download (PC to terminal) ---------------------------------------------------------- */
/* Sends the title `htFileName` (null or empty: "MASTER", menus "MENU"), then every record of
   the file, each until acknowledged, then "END". `folder` may be null or empty; `fileName`
   names the file. Empty records are skipped. Results: 0 when all records went and "END" was
   acknowledged; HTE_FAIL (a sub-record refused, nothing sent; or an unexpected answer),
   HTE_OPEN, HTE_FILE (the file cannot be opened; or, for a CSV or menu file, a line holds a
   CR that is not its line end, which the terminal would take as one: nothing is sent, the
   message names the line, "3 行目 : 改行でない CR を含むため送信できません"), HTE_READ (a database row cannot be
   fetched), HTE_CANCEL, HTE_TIMEOUT, HTE_LOST (the line was lost), HTE_FORMAT/HTE_CRC/
   HTE_PACKET, and the terminal's
   refusals HTR_NAK, HTR_BEL (20 refusals of one record) and HTR_FUL (its memory is full). The
   status block's count tells how many records the terminal took. */

/* A menu file: every line but the last is a record; the last is the barcode setting line. */
RUKHT_API int32_t RUKHT_CALL RukHTDownloadMenu(const char *htFileName, const char *folder,
                                               const char *fileName, const ComSet *comSet);
/* Refused: withtitle, textsep or textquote not set. csv.withtitle 2 skips the title row. */
RUKHT_API int32_t RUKHT_CALL RukHTDownloadCsv(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const CsvSet *csvSet);
/* Rows of the first sheet from xls.startrow. Refused: xls_type not set; a nametype-2 EditTbl
   with titlerow below 1; startrow below 1. */
RUKHT_API int32_t RUKHT_CALL RukHTDownloadXls(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const XlsSet *xlsSet);
/* The rows of mdb.tablename. Refused as RukHTUploadMdb. */
RUKHT_API int32_t RUKHT_CALL RukHTDownloadMdb(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const MdbSet *mdbSet);

/* ---- Program download ------------------------------------------------------------------- */
/* `htName` is the terminal's identification name, `folder` (may be null or empty) and
   `fileName` the program file. The status block counts bytes. */

/* Redez8000: a .SYN program over the line, with its companion: the file of the same name
   with ".ini" in place of the extension, in the same folder, which must exist. htName null or
   empty sends "DAVEVE". Results: 0; HTE_FILE (program or companion missing or too short),
   HTE_OPEN, HTE_CANCEL, HTE_TIMEOUT, HTE_LOST, HTE_FAIL, HTE_FORMAT; HTR_NAK, HTR_BEL or HTR_FUL
   when the terminal refused a block or the end. */
RUKHT_API int32_t RUKHT_CALL RukHTDownloadProgSyn(const char *htName, const char *folder,
                                                  const char *fileName, const ComSet *comSet);
/* RAV1000, VAZ2600: a .HEX program through the installer library (libHUDUTY.so beside this
   library). Only comset.port and comset.baud are used. Results: 0; HTE_FAIL (installer
   missing, or the install failed), HTE_OPEN, HTE_CANCEL, HTE_TIMEOUT. */
RUKHT_API int32_t RUKHT_CALL RukHTDownloadProgHex(const char *htName, const char *folder,
                                                  const char *fileName, const ComSet *comSet);

/* ---- Settings --------------------------------------------------------------------------- */

/* Fills `setting` with the default record, every choice open (httype ALL_CHOICES, so the
   dialog picks the first model offered); returns `setting` (null: nothing written, null
   returned). Its comset.mode is 2 (infrared adapter): set 1 for a cable before passing the
   ComSet to a transfer. */
RUKHT_API ComSetting *RUKHT_CALL RukHTComSetEnable(ComSetting *setting);

/* Zeroes all 2512 bytes of `setting` (null: nothing). A zeroed record offers the dialog no
   choice; a host sets the values and masks it allows from there. */
RUKHT_API void RUKHT_CALL RukHTComSetDisable(ComSetting *setting);

/* Clears `setting` (not null) and fills it from the settings file at `path` (.RHS text;
   keys not known are skipped; the database password is kept protected by the user's secret
   store). Returns 0 after reading, -1 when closing the file failed. When the file cannot be
   opened the record is untouched and the result is the answer of the message box
   "ファイルがオープンできません" (1, OK; on Linux written to standard error). A file of more
   than 64 KiB (the largest settings file has about 5 KB; an endless device) is not read: the
   record is untouched, the box says "設定ファイルが大きすぎます（64 KB を超えています）" and
   the result is -1. */
RUKHT_API int32_t RUKHT_CALL RukHTComSettingGet(const char *path, ComSetting *setting);

/* Writes every field of `setting` (not null, unchanged) to `path`, replacing the file once
   written whole. Returns 0; -1 when closing failed (the old file then stays); the message
   box's answer (1) when the file cannot be created. */
RUKHT_API int32_t RUKHT_CALL RukHTComSettingPut(const char *path, const ComSetting *setting);

/* ---- Dialog and configured run ---------------------------------------------------------- */

/* Shows the communication dialog for `setting` (may be null: the default record), modal, over
   a working copy of it: the user sees and edits the settings the masks allow, loads and saves
   settings files and runs the transfer. Returns RUKHT_DIALOG_CLOSED (2048) when it closes;
   the transfers' results appear only in its status text. A non-null `setting` then receives
   the final record, with the host's own permission masks and edit flags. Returns -1 at once,
   leaving the record unchanged, when no dialog can be shown: a build without a windowing
   back end, or no display (neither DISPLAY nor WAYLAND_DISPLAY set on Linux, or GTK cannot
   start there). On Linux the dialogs are the GTK 3 module libRukHTComGtk.so, loaded from the
   folder of libRukHTCom.so the first time a dialog is shown (so a host that never shows one
   loads no window toolkit); without that file the call returns -1 too. No other function opens
   a window, whatever DISPLAY names. */
RUKHT_API int32_t RUKHT_CALL RukHTComFunc(ComSetting *setting);

/* Runs the job that `setting` describes, as the dialog's "実行" does, without a dialog:
   - null `setting`: HTE_FAIL, nothing run;
   - while another thread's transfer runs: HTE_FAIL, nothing touched (one transfer at a time);
   - the record is normalised into a library-owned working copy; `setting` is never written;
   - `callback` (null for none) is installed for this call only; the callback installed
     before comes back on every way out;
   - item editing on (dataitem_edit and itemedit with bit 1) without an output item
     (edittbl.out_itno[0] 0): the status message "[ファイル設定]で出力項目を指定してください" and
     HTE_FAIL, before anything is sent or any file touched; there is no overwrite question;
   - otherwise the one transfer that direct and filetype name runs: upload (direct 1) into
     CSV 16, Access 32 or Excel 64; download (direct 2) of a program 1 (.SYN for Redez8000, .HEX otherwise), a menu 2, CSV, Access or
     Excel. Its result is returned, or 2048 when direct and filetype name no transfer.
   A folder in `filename` (foldfile 2) takes the upload under the terminal's announced name. */
RUKHT_API int32_t RUKHT_CALL RukHTRunComSetting(const ComSetting *setting,
                                                ProgressCallback callback);

/* ---- Jobs ------------------------------------------------------------------------------- */
/* A job is a settings record run as it stands (its values are the transfer's; nothing is
   normalised as RukHTRunComSetting does): the one transfer that direct, filetype and httype
   name, chosen as RukHTRunComSetting chooses it, with the record's own sub-records, the item
   table when itemedit is 1, and `file` in the place of its filename. */

/* What a job came to. The host sets `size` to sizeof(RukHTJobReport) before the call; later
   versions may add fields at the end and fill only those that fit in the size a host gives. */
typedef struct RukHTJobReport {
    int32_t size;       /* sizeof(RukHTJobReport), set by the host */
    int32_t result;     /* the call's result (while a job runs: the status block's) */
    int32_t records;    /* records stored (uploads) or taken by the terminal (downloads); bytes of
                            a program */
    int32_t total;      /* the total the terminal announced (uploads) or the file's (downloads);
                            -1 when none is known */
    int32_t announced;  /* 1 once the terminal has announced its file (uploads), else 0 */
    char name[256];     /* the name it announced: its text before the first at sign as it came,
                            not reduced to a file name (code page 932); "" before */
    char message[1024]; /* the last status message; of a check, the failed check's message */
} RukHTJobReport;

/* Runs the job of `setting` (not null; only read: the job runs on a copy taken at the call).
   `file` (null: the record's filename) is the PC file, of any length: a file, or for an upload
   with foldfile 2 the folder the terminal's file goes into (a host that must have the upload in
   a file of its own whatever the record says sets foldfile 1 and csv.openmode as it wants).
   The progress callback the host installed (RukHTSetProgressCallback) follows the run.
   `report` (may be null) is kept up to date as the job runs, before each status message reaches
   the callback (which may read it there): `announced` and `name` once the terminal announced its
   file, `records` with every record; once the job has ended it holds the job's last word.
   Returns the transfer's result; RUKHT_DIALOG_CLOSED (2048) when the record names no transfer
   (nothing run; the report's total -1, the rest 0 and ""); HTE_FAIL at once, nothing run, for a
   null `setting`, a report whose size is below sizeof(RukHTJobReport) (it is not written), or
   while another thread's transfer runs (as every transfer; the report then says HTE_FAIL). */
RUKHT_API int32_t RUKHT_CALL RukHTRunJob(const ComSetting *setting, const char *file,
                                         RukHTJobReport *report);

/* Checks the job as RukHTRunJob(setting, file, ...) would run it, without opening a line,
   without changing any file, the status block or the progress callback:
   - direct and filetype name a transfer (else RUKHT_DIALOG_CLOSED);
   - the checks that transfer makes of its sub-records before it opens the line (HTE_FAIL with
     its "パラメータエラー：..." message);
   - the library it loads: the workbook library of the Excel transfers ("必要なライブラリが見つかり
     ません"), the installer of the .HEX download ("送受信ライブラリが見つかりません") (HTE_FAIL);
   - its file (HTE_FILE with the message the transfer would end with): the folder of a file to be
     written (or the folder the terminal's file goes into) exists; a file to be sent exists; a
     workbook template exists; a database file exists; a .SYN program has its companion and
     every block its counts announce; a .HEX program exists.
   Returns 0 when every check passed, else the first failed check's result; `report` (may be
   null) receives it with the message ("" when all passed), records 0 and total -1.
   RukHTLastOsError may tell why a file could not be opened. HTE_FAIL at once for a null
   `setting`, a report that is too small, while a transfer runs (another thread's, or from a
   progress callback of the calling thread's own). */
RUKHT_API int32_t RUKHT_CALL RukHTCheckJob(const ComSetting *setting, const char *file,
                                           RukHTJobReport *report);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* RUKHTCOM_H */
