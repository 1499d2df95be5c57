/* Runs one program and writes its wall time, peak resident set and exit
 * status to a report file:
 *
 *   child_usage REPORT PROGRAM [ARG ...]     REPORT gets "SECONDS MAXRSS_KB STATUS"
 *
 * A child's ru_maxrss includes the memory of the process it was forked from
 * (the kernel keeps the old image's peak across exec), so install_bench,
 * which holds its corpus in memory, starts programs through this small C
 * program instead of forking them itself. STATUS is the exit code, or -1
 * when the program did not exit normally. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s REPORT PROGRAM [ARG ...]\n", argv[0]);
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
  FILE* report = fopen(argv[1], "w");
  if (report == NULL) return 2;
  fprintf(report, "%.6f %ld %d\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return fclose(report) == 0 ? 0 : 2;
}
