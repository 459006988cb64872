/* The benchmarks' launcher: runs a command as its own child and reports what
 * that child alone cost, as a user running it from a small shell waits for it.
 *
 *   notionex_child_launcher COMMAND [ARGUMENT...]
 *
 * The command gets the launcher's standard input, output and error. When it
 * has ended, one line goes to file descriptor 3 (which the command does not
 * inherit):
 *
 *   SECONDS PEAK_KB EXIT_CODE BYTES_READ
 *
 * the time from its start to its end, its peak resident memory, its exit
 * code (-1 when a signal ended it, 127 when it could not be started) and
 * the bytes its read calls took in (rchar of /proc/PID/io, read before it is
 * reaped). The launcher is a small C program of its own: a child starts as
 * a copy of its parent's memory (spawned, it even shares it until its exec),
 * and the kernel counts the parent's resident pages into the child's peak,
 * so a child of the benchmark itself would be charged the benchmark's peak.
 * The child of this launcher is charged only the launcher's few pages. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The rchar line of /proc/PID/io; -1 when it cannot be read. */
static long long bytes_read_by(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/io", (int)pid);
    FILE* io = fopen(path, "r");
    if (io == NULL)
        return -1;
    char line[128];
    long long bytes = -1;
    while (fgets(line, sizeof line, io) != NULL)
        if (strncmp(line, "rchar:", 6) == 0)
            bytes = atoll(line + 6);
    fclose(io);
    return bytes;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    /* The report's descriptor stays with the launcher. */
    if (fcntl(3, F_SETFD, FD_CLOEXEC) != 0) {
        fprintf(stderr, "%s: no report descriptor 3\n", argv[0]);
        return 2;
    }
    const double start = now_seconds();
    pid_t pid = -1;
    int exit_code = 127;
    double seconds = 0;
    long peak_kb = 0;
    long long bytes = -1;
    if (posix_spawnp(&pid, argv[1], NULL, NULL, argv + 1, environ) == 0) {
        siginfo_t ended;
        memset(&ended, 0, sizeof ended);
        /* Ended but not yet reaped: its counts are still there to be read. */
        if (waitid(P_PID, (id_t)pid, &ended, WEXITED | WNOWAIT) == 0) {
            seconds = now_seconds() - start;
            bytes = bytes_read_by(pid);
        }
        int status = 0;
        struct rusage usage;
        memset(&usage, 0, sizeof usage);
        if (wait4(pid, &status, 0, &usage) == pid) {
            peak_kb = usage.ru_maxrss;
            exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    dprintf(3, "%.9f %ld %d %lld\n", seconds, peak_kb, exit_code, bytes);
    return 0;
}
