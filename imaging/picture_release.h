#pragma once
// Letting go of a page-sized picture without stalling the interface thread.
//
// Freeing the last reference to a 24 MP page gives about 96 MB back to the
// system; unmapping that many pages takes the kernel from a few to tens of
// milliseconds, which the interface thread would spend without handling
// events. A large picture whose memory would be freed here is handed to a
// page worker to be dropped there instead; what the reader sees and which
// pictures the program holds do not change, only the thread that gives the
// memory back.
#include <QImage>

namespace folivant {

// Pictures at least this large (bytes) are freed on a page worker.
inline constexpr qsizetype kReleaseOnWorkerBytes = qsizetype{8} << 20;

// Drops `picture` (left null): on a page worker when this reference is the
// last one to a large picture, here otherwise.
void ReleasePicture(QImage&& picture);

}  // namespace folivant
