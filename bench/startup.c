/* What loading a library costs a host: the time dlopen takes and the resident memory it adds,
   each load in a fresh process, so that nothing is already mapped or in the loader's caches of
   this process (the page cache is warm after the first run, as for every host after its first
   start). And what starting a program costs: the time from posix_spawn to its exit.

     bench_startup load RUNS LIBRARY...    each run: dlopen every LIBRARY (RTLD_NOW) in turn
     bench_startup spawn RUNS PROGRAM ARG...

   Prints the minimum and the median over the runs: microseconds (and for loads, the KiB of
   resident memory added and the count of shared objects mapped afterwards). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static long ResidentKiB(void) {
    char line[256];
    long kib = -1;
    FILE *status = fopen("/proc/self/status", "r");
    if (status == NULL) return -1;
    while (fgets(line, sizeof line, status) != NULL)
        if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, NULL, 10);
    fclose(status);
    return kib;
}

static int MappedObjects(void) {
    char line[4096], last[4096] = "";
    int count = 0;
    FILE *maps = fopen("/proc/self/maps", "r");
    if (maps == NULL) return -1;
    while (fgets(line, sizeof line, maps) != NULL) {
        const char *path = strchr(line, '/');
        if (path == NULL || strstr(path, ".so") == NULL || strcmp(path, last) == 0) continue;
        snprintf(last, sizeof last, "%s", path);
        ++count;
    }
    fclose(maps);
    return count;
}

/* One load in this process: "microseconds KiB objects" on standard output. */
static int LoadOnce(int count, char **libraries) {
    const long before = ResidentKiB();
    const double start = Now();
    for (int i = 0; i < count; ++i)
        if (dlopen(libraries[i], RTLD_NOW | RTLD_GLOBAL) == NULL) {
            fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
    const double took = Now() - start;
    printf("%.0f %ld %d\n", took, ResidentKiB() - before, MappedObjects());
    return 0;
}

static int CompareDoubles(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static void Report(const char *what, double *values, int runs) {
    qsort(values, runs, sizeof *values, CompareDoubles);
    printf("  %-10s min %10.0f  median %10.0f\n", what, values[0], values[runs / 2]);
}

/* Runs `argv` once and returns the microseconds it took, or -1; its output goes to `out`. */
static double SpawnOnce(char **argv, const char *out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    const double start = Now();
    int failed = posix_spawn(&pid, argv[0], &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return Now() - start;
}

int main(int argc, char **argv) {
    if (argc >= 2 && strcmp(argv[1], "once") == 0) return LoadOnce(argc - 2, argv + 2);
    if (argc < 4 || (strcmp(argv[1], "load") != 0 && strcmp(argv[1], "spawn") != 0)) {
        fprintf(stderr, "usage: bench_startup load RUNS LIBRARY... | spawn RUNS PROGRAM ARG...\n");
        return 2;
    }
    const int runs = atoi(argv[2]);
    if (runs < 1) return 2;
    double *times = calloc(runs, sizeof *times), *kib = calloc(runs, sizeof *kib),
           *objects = calloc(runs, sizeof *objects);
    char out[] = "/tmp/bench-startup-XXXXXX";
    const int fd = mkstemp(out);
    if (fd < 0) return 1;
    close(fd);
    for (int run = 0; run < runs; ++run) {
        if (strcmp(argv[1], "spawn") == 0) {
            times[run] = SpawnOnce(argv + 3, out);
            if (times[run] < 0) return fprintf(stderr, "%s failed\n", argv[3]), 1;
            continue;
        }
        /* A fresh process of this program for every load. */
        char **child = calloc(argc, sizeof *child);
        child[0] = "/proc/self/exe";
        child[1] = "once";
        for (int i = 3; i < argc; ++i) child[i - 1] = argv[i];
        if (SpawnOnce(child, out) < 0) return fprintf(stderr, "a load failed\n"), 1;
        free(child);
        FILE *result = fopen(out, "r");
        if (result == NULL || fscanf(result, "%lf %lf %lf", &times[run], &kib[run], &objects[run]) != 3) return 1;
        fclose(result);
    }
    unlink(out);
    Report("µs", times, runs);
    if (strcmp(argv[1], "load") == 0) {
        Report("KiB", kib, runs);
        Report("objects", objects, runs);
    }
    return 0;
}
