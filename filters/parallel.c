#include "filters/parallel.h"

#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

/* The thread limit: online processors, lowered by IMFX_THREADS. */
static int thread_limit(void) {
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  int limit = online < 1 ? 1 : online > IMFX_MAX_PARTS ? IMFX_MAX_PARTS : (int)online;
  const char* wanted = getenv("IMFX_THREADS");
  if (wanted != NULL && wanted[0] != '\0') {
    char* end = NULL;
    long n = strtol(wanted, &end, 10);
    if (*end == '\0' && n >= 1 && n < limit) limit = (int)n;
  }
  return limit;
}

int imfx_part_count(int64_t total, int64_t min_per_part) {
  if (min_per_part < 1) min_per_part = 1;
  int64_t by_size = total / min_per_part;
  int limit = thread_limit();
  if (by_size < 1) return 1;
  return by_size < limit ? (int)by_size : limit;
}

typedef struct {
  void (*fn)(void*, int, int64_t, int64_t);
  void* context;
  int part;
  int64_t begin, end;
} part_job;

static void* run_job(void* arg) {
  part_job* job = arg;
  job->fn(job->context, job->part, job->begin, job->end);
  return NULL;
}

void imfx_run_parts(int parts, int64_t total, void (*fn)(void*, int, int64_t, int64_t),
                    void* context) {
  part_job jobs[IMFX_MAX_PARTS];
  pthread_t threads[IMFX_MAX_PARTS];
  int started[IMFX_MAX_PARTS];
  if (parts < 1) parts = 1;
  if (parts > IMFX_MAX_PARTS) parts = IMFX_MAX_PARTS;
  for (int p = 0; p < parts; ++p) {
    jobs[p].fn = fn;
    jobs[p].context = context;
    jobs[p].part = p;
    jobs[p].begin = imfx_part_start(total, parts, p);
    jobs[p].end = imfx_part_start(total, parts, p + 1);
    started[p] = 0;
  }
  for (int p = 1; p < parts; ++p)
    started[p] = pthread_create(&threads[p], NULL, run_job, &jobs[p]) == 0;
  run_job(&jobs[0]);
  for (int p = 1; p < parts; ++p) {
    if (started[p]) pthread_join(threads[p], NULL);
    else run_job(&jobs[p]);
  }
}
