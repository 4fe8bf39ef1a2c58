/*
 * RukHTCom: communication library for handheld data terminals on a serial line.
 *
 * The one public header: result codes, the settings record with its sub-records, and every
 * exported function. All texts across this interface are NUL-terminated byte strings in code
 * page 932 (Shift-JIS), file names included.
 *
 * One operation at a time. The status block, the checksum type of the line and the open store of
 * a transfer are one for the whole process. A transfer (any upload or download, the program
 * downloads, the configured run) started while another one runs in the process returns HTE_FAIL
 * at once and changes nothing: the status block keeps the running transfer's message, counts,
 * result and `running`, its line and files are not touched. A transfer called by the thread
 * that runs one (from its progress callback, or inside a configured run) is part of that run and
 * goes ahead. RukHTStatusGet and RukHTCancelCom may be called from any thread at any time. To
 * serve several terminals at once, run one process per port.
 *
 * Divisions: calling conventions; result codes; settings record; exported functions by family.
 */
#ifndef RUKHTCOM_H
#define RUKHTCOM_H

#include <stdint.h>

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
    char dsn[64];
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

/* Progress callback, called with the C calling convention on every status message. */
typedef void(RUKHT_CDECL *ProgressCallback)(const char *message, int32_t result, int32_t count,
                                            int32_t total);

/* A serial port handle; null (or all bits set) means no port. */
typedef void *RukPortHandle;

/* ---- Serial port ------------------------------------------------------------------------ */

RUKHT_API RukPortHandle RUKHT_CALL RukOpenCom(int16_t port, int32_t baud, int16_t mode);
RUKHT_API int32_t RUKHT_CALL RukCloseCom(RukPortHandle port);
RUKHT_API int32_t RUKHT_CALL RukWriteCom(RukPortHandle port, const char *text);
RUKHT_API int32_t RUKHT_CALL RukWriteComEx(RukPortHandle port, const void *data, int16_t length);
/* out must hold 256 bytes. */
RUKHT_API int32_t RUKHT_CALL RukReadCom(RukPortHandle port, char *out, int16_t terminator);
RUKHT_API int32_t RUKHT_CALL RukClearCom(RukPortHandle port);

/* Linux hosts: the device behind COM1..COM8 (port 1..8); null or empty restores /dev/ttyS(n-1).
   Nonzero on success, 0 for a port outside 1..8. */
RUKHT_API int32_t RUKHT_CALL RukHTSetPortDevice(int32_t port, const char *path);

/* ---- Status ----------------------------------------------------------------------------- */

/* message must hold 1024 bytes; any pointer may be null. Returns `running`. */
RUKHT_API int32_t RUKHT_CALL RukHTStatusGet(char *message, int32_t *result, int32_t *count,
                                            int32_t *total);
RUKHT_API void RUKHT_CALL RukHTCancelCom(void);

/* ---- Line protocol ---------------------------------------------------------------------- */

RUKHT_API int32_t RUKHT_CALL RukHTPortOpen(RukPortHandle *port, int32_t portChoice,
                                           int32_t baudChoice, int32_t modeChoice,
                                           int32_t checksumChoice);
RUKHT_API int32_t RUKHT_CALL RukHTPortClose(RukPortHandle port);
RUKHT_API int32_t RUKHT_CALL RukHTPortClear(RukPortHandle port);
RUKHT_API int32_t RUKHT_CALL RukHTPutRawData(RukPortHandle port, const char *text);
/* buffer must hold 256 bytes. */
RUKHT_API int32_t RUKHT_CALL RukHTGetRawData(RukPortHandle port, char *buffer);
RUKHT_API int32_t RUKHT_CALL RukHTPutTextData(RukPortHandle port, const char *text, int32_t command);
/* dest, when given, must hold 256 bytes. */
RUKHT_API int32_t RUKHT_CALL RukHTGetTextData(RukPortHandle port, char *dest, int32_t command,
                                              int16_t tries);
RUKHT_API int32_t RUKHT_CALL RukHTPutRawData_Wait(RukPortHandle port, const char *text,
                                                  int32_t command, char *dest, int16_t tries,
                                                  int16_t repeats, int32_t mask);
RUKHT_API int32_t RUKHT_CALL RukHTPutTextData_Wait(RukPortHandle port, const char *text,
                                                   int32_t command, char *dest, int16_t tries,
                                                   int16_t repeats, int32_t mask);
RUKHT_API int32_t RUKHT_CALL RukHTGetTextData_Retry(RukPortHandle port, char *dest,
                                                    int32_t command, int16_t tries,
                                                    int16_t retries, int32_t mask);

/* ---- Communication log ------------------------------------------------------------------ */

RUKHT_API int32_t RUKHT_CALL RukHTDataLogStart(const char *path);
RUKHT_API int32_t RUKHT_CALL RukHTDataLogEnd(void);

/* ---- Upload (terminal to PC) ------------------------------------------------------------ */

RUKHT_API int32_t RUKHT_CALL RukHTUploadCsv(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const CsvSet *csvSet);
RUKHT_API int32_t RUKHT_CALL RukHTUploadXls(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const XlsSet *xlsSet);
RUKHT_API int32_t RUKHT_CALL RukHTUploadMdb(const char *folder, const char *fileName,
                                            const ComSet *comSet, const EditTbl *editTbl,
                                            const MdbSet *mdbSet);

/* ---- Download (PC to terminal) ---------------------------------------------------------- */

RUKHT_API int32_t RUKHT_CALL RukHTDownloadMenu(const char *htFileName, const char *folder,
                                               const char *fileName, const ComSet *comSet);
RUKHT_API int32_t RUKHT_CALL RukHTDownloadCsv(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const CsvSet *csvSet);
RUKHT_API int32_t RUKHT_CALL RukHTDownloadXls(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const XlsSet *xlsSet);
RUKHT_API int32_t RUKHT_CALL RukHTDownloadMdb(const char *htFileName, const char *folder,
                                              const char *fileName, const ComSet *comSet,
                                              const EditTbl *editTbl, const MdbSet *mdbSet);

/* ---- Program download ------------------------------------------------------------------- */

RUKHT_API int32_t RUKHT_CALL RukHTDownloadProgSyn(const char *htName, const char *folder,
                                                  const char *fileName, const ComSet *comSet);
RUKHT_API int32_t RUKHT_CALL RukHTDownloadProgHex(const char *htName, const char *folder,
                                                  const char *fileName, const ComSet *comSet);

/* ---- Settings --------------------------------------------------------------------------- */

RUKHT_API ComSetting *RUKHT_CALL RukHTComSetEnable(ComSetting *setting);
RUKHT_API void RUKHT_CALL RukHTComSetDisable(ComSetting *setting);
RUKHT_API int32_t RUKHT_CALL RukHTComSettingGet(const char *path, ComSetting *setting);
RUKHT_API int32_t RUKHT_CALL RukHTComSettingPut(const char *path, const ComSetting *setting);

/* ---- Dialog ----------------------------------------------------------------------------- */

/* Runs the main communication dialog on the host's record. When no windowing back end can
   start (none is built yet), it returns -1 at once and leaves the record unchanged. */
RUKHT_API int32_t RUKHT_CALL RukHTComFunc(ComSetting *setting);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* RUKHTCOM_H */
