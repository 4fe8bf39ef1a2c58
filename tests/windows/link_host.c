/* A C host linked against the import library RukHTCom.lib, as a host built with a Windows
   compiler links: its calls refer to the standard-call names (_RukHTVersion@0, ...), which the
   import library maps to the DLL's plain exports. Several calls in a row with arguments of
   different sizes would not survive a mismatch of the calling convention (the stack would not
   be cleaned as the caller expects). Exits 0 when every answer is the expected one. */
#include <stdio.h>
#include <string.h>

#include "RukHTCom.h"

int main(void) {
    int faults = 0;
    char message[1024] = "unchanged";
    int32_t result = 1, count = 1, total = 0;
    const char *version = RukHTVersion();
    const char *name = RukHTResultName(HTE_TIMEOUT);
    RukHTStatusGet(message, &result, &count, &total);
    if (version == NULL || version[0] == '\0') ++faults;
    if (name == NULL || strcmp(name, "HTE_TIMEOUT") != 0) ++faults;
    if (total != -1 || count != 0) ++faults; /* the idle status block after loading */
    if (RukHTSetPortDevice(9, NULL) != 0 || RukHTSetPortDevice(2, "\\\\.\\COM12") == 0) ++faults;
    /* Run without a display (the Wine of the tests has none here): the dialog cannot open, and
       the call answers -1 at once. */
    static ComSetting setting;
    RukHTComSetEnable(&setting);
    if (RukHTComFunc(&setting) != -1) ++faults;
    /* A job's check through the import library: an upload of a menu names no transfer. */
    {
        RukHTJobReport report;
        memset(&report, 0, sizeof report);
        report.size = sizeof report;
        setting.direct = 1;
        setting.filetype = 2;
        if (RukHTCheckJob(&setting, NULL, &report) != RUKHT_DIALOG_CLOSED || report.total != -1) ++faults;
    }
    printf("version %s, %s, idle total %ld: %d faults\n", version ? version : "(null)", name ? name : "(null)",
           (long)total, faults);
    return faults == 0 ? 0 : 1;
}
