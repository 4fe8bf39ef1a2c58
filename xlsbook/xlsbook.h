/*
 * Our workbook library: reads and writes Excel workbooks (BIFF8 for Excel 97/2000, BIFF5 for
 * Excel 95, in an OLE2 compound file). One workbook is open at a time, held by the library.
 * Texts are code page 932 (inside, an Excel 95 book keeps its own code page). Each function
 * returns nonzero for success and 0 for failure unless told otherwise. The library is loaded
 * at run time by name; these are its entry points.
 */
#ifndef XLSBOOK_H
#define XLSBOOK_H

#include <stdint.h>

#if defined(_WIN32)
#define XLS_CALL __stdcall
#define XLS_EXPORT __declspec(dllexport)
#else
#define XLS_CALL
#define XLS_EXPORT __attribute__((visibility("default")))
#endif

/* Codes of XlsGetErrorNo: why the last call failed (0 after a call that succeeded). */
enum {
    XLS_OK = 0,
    XLS_E_NOT_OPEN = 1,              /* no book is open */
    XLS_E_ALREADY_OPEN = 2,          /* a book is open already: close it first */
    XLS_E_ARGUMENT = 3,              /* a null pointer, version other than 95/97, count out of range */
    XLS_E_NO_FILE = 4,               /* the file (or template) does not exist */
    XLS_E_READ = 5,                  /* the file could not be read */
    XLS_E_FORMAT = 6,                /* not a workbook, or a damaged or truncated one */
    XLS_E_UNSUPPORTED = 7,           /* a workbook of a format other than BIFF5/BIFF8 */
    XLS_E_WRITE = 8,                 /* the file could not be created or written */
    XLS_E_READ_ONLY = 9,             /* the book was opened for reading only */
    XLS_E_NO_SHEET = 10,             /* no sheet of that index */
    XLS_E_SHEET_LIMIT = 11,          /* more than 256 sheets */
    XLS_E_SHEET_NAME_LENGTH = 12,    /* a sheet name empty or longer than 31 bytes (characters) */
    XLS_E_SHEET_NAME_CHARACTER = 13, /* a sheet name with one of []:*?/\ or a leading/trailing ' */
    XLS_E_SHEET_NAME_DUPLICATE = 14, /* another sheet has that name (case ignored) */
    XLS_E_ROW_LIMIT = 15,            /* row past 65,536 (Excel 97) or 16,384 (Excel 95) */
    XLS_E_COLUMN_LIMIT = 16,         /* column past 256 */
    XLS_E_TEXT_LIMIT = 17,           /* text past 32,767 characters (Excel 97) or 255 bytes (Excel 95) */
    XLS_E_TEXT_CODE = 18,            /* text that is not valid code page 932 */
    XLS_E_NOT_WORKSHEET = 19,        /* the current sheet is a chart or module sheet */
    XLS_E_MEMORY = 20,               /* out of memory */
    XLS_E_CODE_PAGE = 21,            /* an Excel 95 book's code page has no form for a character of the text */
    XLS_E_PASSWORD = 22              /* the book is protected by a password (encrypted) */
};

#ifdef __cplusplus
extern "C" {
#endif

/* New book: version 97 or 95, `sheets` empty sheets; kept open for writing. */
XLS_EXPORT int XLS_CALL XlsCreateBook(const char *path, int version, int sheets, int reserved);
/* Open for writing: the existing file, or a new book made from the template. */
XLS_EXPORT int XLS_CALL XlsOpenBook(const char *path, const char *templatePath, int reserved);
/* Open an existing book for reading. */
XLS_EXPORT int XLS_CALL XlsReadBook(const char *path, int reserved);
/* Close; with save nonzero a book opened for writing is written to its path. */
XLS_EXPORT int XLS_CALL XlsCloseBook(int save);
/* Append `count` empty sheets after the last. */
XLS_EXPORT int XLS_CALL XlsAddSheet(int count);
/* 0 when there is no such sheet. */
XLS_EXPORT int XLS_CALL XlsGetSheetName(int index, char *buffer, int size);
/* Name the current sheet. */
XLS_EXPORT int XLS_CALL XlsPutSheetName(const char *name);
/* Make sheet `index` (0-based) current. */
XLS_EXPORT int XLS_CALL XlsSheetNo(int index);
/* A cell position of 0-based column and row. */
XLS_EXPORT int32_t XLS_CALL POS(int column, int row, int column2, int row2);
/* Make that cell of the current sheet current. */
XLS_EXPORT int XLS_CALL XlsMove(int32_t position);
/* The current cell as text, empty for an empty cell. */
XLS_EXPORT int XLS_CALL XlsGetStr(char *buffer, int size, int reserved);
/* Write a text cell. */
XLS_EXPORT int XLS_CALL XlsPutStr(const char *text, int reserved);
/* A number cell when the text is a number, else a text cell. */
XLS_EXPORT int XLS_CALL XlsPutValue(const char *text, int reserved);
/* The last failure's code, 0 when none. */
XLS_EXPORT int XLS_CALL XlsGetErrorNo(void);
/* The last failure's text. */
XLS_EXPORT int XLS_CALL XlsGetErrorMessage(char *buffer, int size);

#ifdef __cplusplus
}
#endif

#endif /* XLSBOOK_H */
