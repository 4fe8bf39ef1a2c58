/* A host without a user interface: reads a settings file that is not there, then reports the
   result and whether a window toolkit came into the process ("gtk" or "no gtk"). */
#include <stdio.h>
#include <string.h>

#include "RukHTCom.h"

static int ToolkitLoaded(void) {
    char line[4096];
    int found = 0;
    FILE *maps = fopen("/proc/self/maps", "r");
    if (maps == NULL) return -1;
    while (!found && fgets(line, sizeof line, maps) != NULL) found = strstr(line, "libgtk") != NULL;
    fclose(maps);
    return found;
}

int main(int argc, char **argv) {
    static ComSetting setting;
    if (argc != 2) return 2;
    RukHTComSetEnable(&setting);
    const int32_t result = RukHTComSettingGet(argv[1], &setting);
    printf("%d %s\n", (int)result, ToolkitLoaded() ? "gtk" : "no gtk");
    return 0;
}
