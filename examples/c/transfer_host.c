/*
 * A small host program: uploads the terminal's data file into a CSV file, or downloads a CSV
 * file to the terminal, with progress on standard error.
 *
 *   transfer_host upload DEVICE FOLDER        the file is named after the terminal's file
 *   transfer_host download DEVICE FILE [NAME] NAME is the title the terminal stores it under
 *
 * DEVICE is the serial device of the terminal, e.g. /dev/ttyUSB0, or the pseudo-terminal that
 * `rukht-sim --scenario upload` (or `download`) prints on its first line.
 * Build: cc transfer_host.c $(pkg-config --cflags --libs rukhtcom), or with CMake (CMakeLists.txt).
 * A library installed outside the system's folders is found at run time through the program's
 * run path (CMake's package sets it; with pkg-config add -Wl,-rpath,$(pkg-config --variable=libdir
 * rukhtcom)) or LD_LIBRARY_PATH.
 */
#if !defined(_WIN32)
#define _XOPEN_SOURCE 700 /* realpath */
#endif
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <RukHTCom.h>

/* Relative names mean the folder the host was started in, but the library resolves them
   against the host program's own folder: so the host makes them absolute first. (Names are
   code page 932 across the library; this example passes ASCII and UTF-8 names as they are,
   which is right for ASCII ones.) */
static int AbsolutePath(const char *path, char *out, size_t size) {
#if defined(_WIN32)
    return _fullpath(out, path, size) != NULL;
#else
    char *resolved = realpath(path, NULL);
    const int fits = resolved != NULL && strlen(resolved) < size;
    if (fits) strcpy(out, resolved);
    if (resolved != NULL && !fits) errno = ENAMETOOLONG;
    free(resolved);
    return fits;
#endif
}

/* Called on every status message. The message is code page 932 text; this host shows only
   the counters. */
static void RUKHT_CDECL ShowProgress(const char *message, int32_t result, int32_t count, int32_t total) {
    (void)message;
    (void)result;
    if (total >= 0) fprintf(stderr, "\r%d / %d records", (int)count, (int)total);
    else fprintf(stderr, "\r%d records", (int)count);
}

static int Usage(void) {
    fprintf(stderr,
            "usage: transfer_host upload DEVICE FOLDER\n"
            "       transfer_host download DEVICE FILE [NAME]\n");
    return 2;
}

int main(int argc, char **argv) {
    if (argc < 4) return Usage();
    const char *command = argv[1];

    /* COM1 is the given device; the ComSet below names COM1 by its choice bit (RUKHT_COM1). */
    if (!RukHTSetPortDevice(1, argv[2])) {
        fprintf(stderr, "transfer_host: cannot use %s\n", argv[2]);
        return 1;
    }
    /* COM1, 115200 baud, direct cable, request word "VOL", checksum type 1, numbered frames. */
    ComSet line = {RUKHT_COM1,      RUKHT_BAUD_115200, RUKHT_MODE_DIRECT,
                   RUKHT_START_VOL, RUKHT_CHECKSUM_1,  RUKHT_PROTOCOL_FRAMES};
    /* No title row, overwrite, comma, double quote. The _perm masks only matter to the dialog. */
    CsvSet csv;
    memset(&csv, 0, sizeof csv);
    csv.withtitle = RUKHT_CSV_NO_TITLE;
    csv.openmode = RUKHT_CSV_OVERWRITE;
    csv.textsep = RUKHT_SEP_COMMA;
    csv.textquote = RUKHT_QUOTE_DOUBLE;

    const int upload = strcmp(command, "upload") == 0 && argc == 4;
    const int download = strcmp(command, "download") == 0 && argc <= 5;
    if (!upload && !download) return Usage();
    char path[4096];
    if (!AbsolutePath(argv[3], path, sizeof path)) {
        fprintf(stderr, "transfer_host: %s: %s\n", argv[3], strerror(errno));
        return 1;
    }

    RukHTSetProgressCallback(ShowProgress);
    int32_t result;
    if (upload) {
        /* A null file name: the file is named after the one the terminal announces. */
        result = RukHTUploadCsv(path, NULL, &line, NULL, &csv);
    } else {
        const char *title = argc == 5 ? argv[4] : "MASTER";
        result = RukHTDownloadCsv(title, NULL, path, &line, NULL, &csv);
    }
    RukHTSetProgressCallback(NULL);

    int32_t count = 0;
    RukHTStatusGet(NULL, NULL, &count, NULL);
    fprintf(stderr, "\n");
    printf("RukHTCom %s: %s, %d records\n", RukHTVersion(), RukHTResultName(result), (int)count);
    if (result != 0) {
        /* The status message is Japanese (code page 932); the system's reason for a device or
           file that could not be opened is what a host adds to it. */
        char reason[1024];
        if (RukHTLastOsError(reason, (int32_t)sizeof reason) != 0)
            fprintf(stderr, "transfer_host: %s failed: %s\n", RukHTResultName(result), reason);
        else fprintf(stderr, "transfer_host: %s failed\n", RukHTResultName(result));
    }
    return result == 0 ? 0 : 1;
}
