/* Splitting a filter's work across threads.
 *
 * A filter cuts its rows (or pixels) into parts that touch disjoint parts of
 * the destination and computes every value exactly as it would in one
 * piece, so the result is the same bit for bit whatever the number of
 * threads. Small pictures stay in one part: starting a thread costs more
 * than it saves below `min_per_part` units.
 *
 * The number of threads is at most the number of online processors; the
 * environment variable IMFX_THREADS (1 and up) lowers it, so that the tests
 * can compare one thread with many on the same picture.
 */
#ifndef FOLIVANT_FILTERS_PARALLEL_H
#define FOLIVANT_FILTERS_PARALLEL_H

#include <stdint.h>

enum { IMFX_MAX_PARTS = 64 };

/* How many parts `total` units split into, each of at least `min_per_part`
 * (1 to IMFX_MAX_PARTS). */
int imfx_part_count(int64_t total, int64_t min_per_part);

/* The first unit of part `part` of `parts` over `total` units. */
static inline int64_t imfx_part_start(int64_t total, int parts, int part) {
  return total * part / parts;
}

/* Runs fn(context, part, begin, end) for each of the `parts` parts of
 * `total` units, part 0 on the calling thread and the others on threads of
 * their own (on the calling thread too when a thread cannot be started),
 * and returns when all are done. */
void imfx_run_parts(int parts, int64_t total, void (*fn)(void*, int, int64_t, int64_t),
                    void* context);

#endif
