/* The ideal PC: the host side of an upload or a download that does nothing but the line. It
 * answers every line exactly 2 ms after the line's last byte arrived (upload: "ACK" to the file
 * name, each record and "END"), or sends each record frame 2 ms after the terminal's answer to
 * the one before arrived (download: a title, COUNT frames of SIZE-byte records, "END"). No
 * store, no checks beyond finding the line ends: what it reaches is what the line allows.
 *
 *   bench_ideal_pc upload|download DEVICE RATE [COUNT] [SIZE]        (2000 60)
 *
 * Prints one line: the records, the seconds from the first record's end to the last one's,
 * records per second over that span, and the medians (microseconds) of the gap (line end to the
 * next write) and of the line (a write to the end of the answer to it). Exit 1 on a failure. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kGapMicros = 2000, kLineMax = 512 };

static uint64_t Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

static void SleepUntil(uint64_t micros) {
    struct timespec at = {(time_t)(micros / 1000000u), (long)(micros % 1000000u) * 1000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
    }
}

static int OpenLine(const char *device, long rate) {
    int fd = open(device, O_RDWR | O_NOCTTY);
    struct termios tio;
    if (fd < 0 || tcgetattr(fd, &tio) != 0) return -1;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    speed_t speed = rate == 38400 ? B38400 : rate == 9600 ? B9600 : B115200;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd, TCSANOW, &tio) == 0 ? fd : -1;
}

/* Reads one line up to its CR (CR removed); the time the read that brought the CR returned. */
static char g_pending[4096];
static size_t g_held;

static int ReadLine(int fd, char *line, uint64_t *endedAt) {
    for (;;) {
        char *cr = memchr(g_pending, '\r', g_held);
        if (cr) {
            size_t n = (size_t)(cr - g_pending);
            if (n >= kLineMax) n = kLineMax - 1;
            memcpy(line, g_pending, n);
            line[n] = '\0';
            g_held -= (size_t)(cr + 1 - g_pending);
            memmove(g_pending, cr + 1, g_held);
            return 1;
        }
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return 0;
        ssize_t got = read(fd, g_pending + g_held, sizeof g_pending - g_held);
        if (got <= 0) return 0;
        g_held += (size_t)got;
        *endedAt = Now();
    }
}

static int WriteAll(int fd, const char *bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        bytes += n;
        length -= (size_t)n;
    }
    return 1;
}

/* A data frame: "^", the command, the text, "*", two hex digits of the sum from "^" to "*". */
static size_t Frame(char command, const char *text, char *out) {
    size_t n = (size_t)sprintf(out, "^%c%s*", command, text);
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) sum += (unsigned char)out[i];
    return n + (size_t)sprintf(out + n, "%02X\r", sum % 256);
}

static int CompareMicros(const void *a, const void *b) {
    uint64_t x = *(const uint64_t *)a, y = *(const uint64_t *)b;
    return x < y ? -1 : x > y;
}

static uint64_t Median(uint64_t *values, long count) {
    if (count <= 0) return 0;
    qsort(values, (size_t)count, sizeof *values, CompareMicros);
    return values[count / 2];
}

/* Per record: the end of its line and the times of the gap and of the line around it. */
static uint64_t *g_gaps, *g_lines;
static long g_samples;

static void Report(long records, uint64_t first, uint64_t last) {
    double seconds = (double)(last - first) / 1e6;
    printf("%ld records, %.3f s, %.2f records/s, gap %llu us, line %llu us\n", records, seconds,
           (records - 1) / seconds, (unsigned long long)Median(g_gaps, g_samples),
           (unsigned long long)Median(g_lines, g_samples));
}

static int Upload(int fd) {
    char line[kLineMax];
    uint64_t ended = 0, wrote = 0, first = 0, last = 0;
    long records = 0;
    if (!WriteAll(fd, "VOL\r", 4)) return 0;
    for (;;) {
        if (!ReadLine(fd, line, &ended)) return 0;
        const int isRecord = line[0] == '^' && line[1] != '#';
        if (isRecord) {
            if (records++ == 0) first = ended;
            last = ended;
            if (records > 1) g_lines[g_samples] = ended - wrote;
        }
        SleepUntil(ended + kGapMicros);
        wrote = Now();
        if (isRecord && records > 1) g_gaps[g_samples++] = wrote - ended;
        if (!WriteAll(fd, "ACK\r", 4)) return 0;
        if (strcmp(line, "END") == 0) break;
    }
    Report(records, first, last);
    return 1;
}

static int Download(int fd, long count, long size) {
    char line[kLineMax], frame[kLineMax + 16], record[kLineMax];
    uint64_t ended = 0, wrote = 0, first = 0, last = 0;
    if (!WriteAll(fd, "BENCH\r", 6) || !ReadLine(fd, line, &ended)) return 0;
    for (long n = 0; n <= count; ++n) {
        size_t length;
        if (n < count) {
            int used = snprintf(record, sizeof record, "R%ld,", n + 1);
            for (long i = used; i < size && i < kLineMax - 1; ++i) record[i] = (char)('A' + i % 26);
            record[size < kLineMax - 1 ? size : kLineMax - 1] = '\0';
            length = Frame((char)('0' + n % 10), record, frame);
        } else {
            length = (size_t)sprintf(frame, "END\r");
        }
        SleepUntil(ended + kGapMicros);
        wrote = Now();
        if (n > 0 && n < count) g_gaps[g_samples] = wrote - ended;
        if (!WriteAll(fd, frame, length) || !ReadLine(fd, line, &ended)) return 0;
        if (strcmp(line, "ACK") != 0) return 0;
        if (n < count) {
            if (n == 0) first = ended;
            last = ended;
            if (n > 0) g_lines[g_samples++] = ended - wrote;
        }
    }
    Report(count, first, last);
    return 1;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: bench_ideal_pc upload|download DEVICE RATE [COUNT] [SIZE]\n");
        return 2;
    }
    const long count = argc > 4 ? atol(argv[4]) : 2000;
    const long size = argc > 5 ? atol(argv[5]) : 60;
    g_gaps = calloc((size_t)count + 2, sizeof *g_gaps);
    g_lines = calloc((size_t)count + 2, sizeof *g_lines);
    /* Its sleeps end on time, as the library's do. */
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    int fd = OpenLine(argv[2], atol(argv[3]));
    if (fd < 0 || !g_gaps || !g_lines) {
        fprintf(stderr, "bench_ideal_pc: cannot open %s: %s\n", argv[2], strerror(errno));
        return 1;
    }
    int ok = strcmp(argv[1], "upload") == 0 ? Upload(fd) : Download(fd, count, size);
    close(fd);
    if (!ok) fprintf(stderr, "bench_ideal_pc: the exchange failed\n");
    return ok ? 0 : 1;
}
