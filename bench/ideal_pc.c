/* The ideal PC: the host side of an upload or a download that does nothing but the line. It
 * answers every line exactly 2 ms after the line's last byte arrived (upload: "ACK" to the file
 * name, each record and "END"), or sends each record frame 2 ms after the terminal's answer to
 * the one before arrived (download: a title, COUNT frames of SIZE-byte records, "END"). No
 * store, no checks beyond finding the line ends: what it reaches is what the line allows.
 *
 *   bench_ideal_pc upload|download DEVICE RATE [COUNT] [SIZE]        (2000 60)
 *   bench_ideal_pc store DEVICE RATE FILE COUNT
 *
 * "store" is the least processor work a host that keeps every record can do: the upload, each
 * record's text written to FILE with one write before its "ACK", and each line read as a host
 * that bounds its waits must (poll, then read), except that the part of a frame that cannot
 * have arrived yet is slept through, as the library's read does (the soonest start and the
 * shortest length of the last eight lines): 7 system calls a record on a paced line.
 *
 * Prints one line: the records, the seconds from the first record's end to the last one's,
 * records per second over that span, and the medians (microseconds) of the gap (line end to the
 * next write) and of the line (a write to the end of the answer to it); "store" adds its
 * processor time per record and its system calls per record, both over the records from the
 * COUNT/10th to the (COUNT - COUNT/10)th of the COUNT the terminal sends. Exit 1 on a failure. */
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

/* The store mode: its system calls during the upload, and what the last lines tell of the next
 * one (the length and how soon after the end of the host's write its first byte came). */
enum { kLinesKept = 8, kWakeBeforeEndMicros = 600, kReplyWithinMicros = 20000, kStoreSamples = 100000 };
static long g_rate = 115200;
static long g_calls;
static size_t g_lengths[kLinesKept];
static int64_t g_leads[kLinesKept];
static int g_known, g_nextLine;

static uint64_t WireMicros(size_t bytes) { return (uint64_t)bytes * 10u * 1000000u / (uint64_t)g_rate; }

static void LineEnded(size_t bytes, uint64_t endedAt, int seenArriving, uint64_t writeEnds) {
    int64_t lead = (int64_t)endedAt - (int64_t)WireMicros(bytes) - (int64_t)writeEnds;
    if (lead > kReplyWithinMicros) return;
    if (!seenArriving) lead -= kWakeBeforeEndMicros; /* it may have ended a while before */
    g_lengths[g_nextLine] = bytes;
    g_leads[g_nextLine] = lead;
    g_nextLine = (g_nextLine + 1) % kLinesKept;
    if (g_known < kLinesKept) ++g_known;
}

/* Until when the next line cannot have arrived but for its last piece; 0: nothing to sleep. */
static uint64_t SleepTarget(uint64_t writeEnds) {
    if (g_known < kLinesKept) return 0;
    size_t shortest = g_lengths[0];
    int64_t soonest = g_leads[0];
    for (int i = 1; i < kLinesKept; ++i) {
        if (g_lengths[i] < shortest) shortest = g_lengths[i];
        if (g_leads[i] < soonest) soonest = g_leads[i];
    }
    if (WireMicros(shortest) < 2 * kWakeBeforeEndMicros) return 0;
    return (uint64_t)((int64_t)writeEnds + soonest + (int64_t)WireMicros(shortest) - kWakeBeforeEndMicros);
}

/* ReadLine, sleeping first through what cannot have arrived, then reading at once; otherwise a
 * read only after a poll has seen bytes arrive. */
static int ReadLineSleeping(int fd, char *line, uint64_t *endedAt, uint64_t writeEnds) {
    const uint64_t wake = SleepTarget(writeEnds);
    int expectBytes = 0, seenArriving = 0;
    if (wake > Now()) {
        SleepUntil(wake);
        ++g_calls;
        expectBytes = 1;
    }
    for (;;) {
        char *cr = memchr(g_pending, '\r', g_held);
        if (cr) {
            size_t n = (size_t)(cr - g_pending);
            LineEnded(n + 1, *endedAt, seenArriving, writeEnds);
            if (n >= kLineMax) n = kLineMax - 1;
            memcpy(line, g_pending, n);
            line[n] = '\0';
            g_held -= (size_t)(cr + 1 - g_pending);
            memmove(g_pending, cr + 1, g_held);
            return 1;
        }
        seenArriving = !expectBytes;
        if (!expectBytes) {
            struct pollfd p = {fd, POLLIN, 0};
            ++g_calls;
            if (poll(&p, 1, 10000) <= 0) return 0;
        }
        ++g_calls;
        ssize_t got = read(fd, g_pending + g_held, sizeof g_pending - g_held);
        if (got <= 0) return 0;
        g_held += (size_t)got;
        *endedAt = Now();
        expectBytes = 0;
    }
}

static int WriteCounted(int fd, const char *bytes, size_t length) {
    ++g_calls;
    return WriteAll(fd, bytes, length);
}

/* A record frame's text into `out` with its line end; 0 when the frame is not one. */
static size_t RecordText(const char *line, char *out) {
    const char *star = strrchr(line, '*');
    if (line[0] != '^' || star == NULL || strlen(star) != 3) return 0;
    unsigned sum = 0;
    for (const char *c = line; c <= star; ++c) sum += (unsigned char)*c;
    char check[3];
    snprintf(check, sizeof check, "%02X", sum % 256);
    if (memcmp(check, star + 1, 2) != 0) return 0;
    size_t n = (size_t)(star - line - 2);
    memcpy(out, line + 2, n);
    memcpy(out + n, "\r\n", 2);
    return n + 2;
}

static double ProcessMicros(void) {
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

/* `count`: the records the terminal sends; the processor time and the calls are taken from the
 * end of record count/10 to the end of record count - count/10, where every record is like the
 * next (the opening and the end of the transfer left out). */
static int Store(int fd, const char *path, long count) {
    char line[kLineMax], text[kLineMax + 2];
    uint64_t ended = 0, wrote = 0, first = 0, last = 0;
    long records = 0;
    const long from = count / 10 > 0 ? count / 10 : 1, to = count - from > from ? count - from : from + 1;
    double cpuFrom = 0, cpuTo = 0;
    long callsFrom = 0, callsTo = 0;
    const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return 0;
    if (!WriteCounted(fd, "VOL\r", 4)) return 0;
    uint64_t writeEnds = Now() + WireMicros(4);
    for (;;) {
        if (!ReadLineSleeping(fd, line, &ended, writeEnds)) return 0;
        const int isRecord = line[0] == '^' && line[1] != '#';
        if (isRecord) {
            const size_t n = RecordText(line, text);
            if (n == 0 || !WriteCounted(out, text, n)) return 0;
            if (records++ == 0) first = ended;
            last = ended;
            if (records > 1 && g_samples < kStoreSamples) g_lines[g_samples] = ended - wrote;
            if (records == from || records == to) {
                *(records == from ? &cpuFrom : &cpuTo) = ProcessMicros();
                *(records == from ? &callsFrom : &callsTo) = g_calls;
            }
        }
        SleepUntil(ended + kGapMicros);
        ++g_calls;
        wrote = Now();
        if (isRecord && records > 1 && g_samples < kStoreSamples) g_gaps[g_samples++] = wrote - ended;
        if (!WriteCounted(fd, "ACK\r", 4)) return 0;
        writeEnds = Now() + WireMicros(4);
        if (strcmp(line, "END") == 0) break;
    }
    if (close(out) != 0 || records < to) return 0;
    double seconds = (double)(last - first) / 1e6;
    printf("%ld records, %.3f s, %.2f records/s, gap %llu us, line %llu us, cpu %.1f us/record, %.2f calls/record\n",
           records, seconds, (records - 1) / seconds, (unsigned long long)Median(g_gaps, g_samples),
           (unsigned long long)Median(g_lines, g_samples), (cpuTo - cpuFrom) / (double)(to - from),
           (double)(callsTo - callsFrom) / (double)(to - from));
    return 1;
}

int main(int argc, char **argv) {
    const int store = argc > 1 && strcmp(argv[1], "store") == 0;
    if (argc < 4 || (store && argc != 6)) {
        fprintf(stderr,
                "usage: bench_ideal_pc upload|download DEVICE RATE [COUNT] [SIZE]\n"
                "       bench_ideal_pc store DEVICE RATE FILE COUNT\n");
        return 2;
    }
    g_rate = atol(argv[3]) > 0 ? atol(argv[3]) : 115200;
    const long count = store ? kStoreSamples : argc > 4 ? atol(argv[4]) : 2000;
    const long size = !store && argc > 5 ? atol(argv[5]) : 60;
    g_gaps = calloc((size_t)count + 2, sizeof *g_gaps);
    g_lines = calloc((size_t)count + 2, sizeof *g_lines);
    /* Its sleeps end on time, as the library's do. */
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    int fd = OpenLine(argv[2], atol(argv[3]));
    if (fd < 0 || !g_gaps || !g_lines) {
        fprintf(stderr, "bench_ideal_pc: cannot open %s: %s\n", argv[2], strerror(errno));
        return 1;
    }
    int ok = store                            ? Store(fd, argv[4], atol(argv[5]))
             : strcmp(argv[1], "upload") == 0 ? Upload(fd)
                                              : Download(fd, count, size);
    close(fd);
    if (!ok) fprintf(stderr, "bench_ideal_pc: the exchange failed\n");
    return ok ? 0 : 1;
}
